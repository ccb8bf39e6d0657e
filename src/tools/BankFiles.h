#pragma once

// The CSV files of the bank tools: the export of every bank and the user-memory file.
// 8-bit text, CR LF line ends, ";" between fields, integers in decimal. Line 1 names
// the encoder, line 2 the columns, then one line per register.

#include "link/U380_BiSS_bidirectional.h"

#include <QByteArray>
#include <QString>

// The encoder as line 1 of a bank file names it.
struct TEncoderIdentity {
  QString Serial;            // the maker's serial-number text
  QString PartNumber;        // the maker's part-number text
  quint32 SerialNumber = 0;  // the BiSS serial number
  QString DeviceId;          // the device-ID text of the direct-register page
  QString ManufacturerId;    // the manufacturer-ID text of the direct-register page
};

enum class TBankFileKind { AllBanks, UserMemory };

// Lines 1 and 2, each with its line end. The encoder's texts come from its registers,
// so control characters and ";" in them become blanks: the file keeps one line with
// six fields whatever the encoder holds.
QByteArray BankFileHeader(TBankFileKind kind, const TEncoderIdentity &identity);

// Appends "bank;address;value" and the line end for each of the 64 bytes, the
// addresses counting from base.
void AppendBankLines(QByteArray &lines, int bank, int base, const TBiSS_bank &bytes);

// The export's last line when the encoder refused to select bank: the bank it kept.
QByteArray RefusedBankLine(int bank, int selected);
