#pragma once

// The encoder as line 1 of the program's CSV files names it: the maker's serial and
// part texts, the BiSS serial number and the identification texts of the
// direct-register page, after the file's own heading.

#include <QByteArray>
#include <QString>

struct TEncoderIdentity {
  QString Serial;            // the maker's serial-number text
  QString PartNumber;        // the maker's part-number text
  quint32 SerialNumber = 0;  // the BiSS serial number
  QString DeviceId;          // the device-ID text of the direct-register page
  QString ManufacturerId;    // the manufacturer-ID text of the direct-register page
};

// An encoder's text as one field of line 1. The texts come from the encoder's
// registers, so control characters and ";" in them become blanks: the line keeps its
// fields whatever the encoder holds.
QByteArray IdentityFieldText(const QString &text);

// ";Serial: " ... ";Part: " ... ";Serial#: 0x" (8 upper-case hexadecimal digits)
// ";DeviID: " ... ";ManufID: " ..., the fields that follow the heading of line 1.
QByteArray IdentityFields(const TEncoderIdentity &identity);

// The encoder line 1 of a loaded file names: the texts after "Serial: " and "Part: ";
// empty where it names none (a file written by hand).
struct TFileOrigin {
  QString Serial;
  QString PartNumber;
};
TFileOrigin FileOriginOf(const QString &line1);

// What tells the user that a file was saved from another encoder: the part and serial
// texts of both, where line 1 names a part or a serial that differs from the connected
// encoder's. Empty when line 1 names neither or both agree.
QString OtherEncoderWarning(const TFileOrigin &file, const TEncoderIdentity &connected);
