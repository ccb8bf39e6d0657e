#pragma once

// A configuration profile: the configuration fields of one encoder in a small text
// file, so that a production line can give the next encoders the same settings.
//
//   Lumivatra configuration profile 1
//   layout=A
//   part=QD049-R06-ST19
//   serial=NX123456
//   firmware=2.5.8.9570
//   position-offset=1234
//   position-filter-value=16
//   write-protect=0xC6
//
// Line 1 names the format and its version. Then one "name=value" per line: the
// configuration layout the fields belong to, the encoder the profile was saved from
// (part, serial, firmware; for the reader only), and the fields by their shell names,
// decimal or "0x" and hexadecimal digits. Blank lines and lines that begin with "#"
// are skipped; LF or CR LF line ends. A field the file does not name is left alone.

#include "logic/config/ConfigRegisters.h"

#include <QByteArray>
#include <QString>
#include <optional>

inline constexpr int ConfigProfileVersion = 1;

struct TConfigProfile {
  TConfigLayout Layout = TConfigLayout::A;
  TConfigValues Fields;  // the fields the profile sets
  // The encoder it was saved from, as identification named it.
  QString PartNumber;
  QString Serial;
  QString Firmware;
};

// The profile's text; write protect as "0x" and hexadecimal digits, the other fields
// in decimal, in the order of the fields.
QByteArray ConfigProfileText(const TConfigProfile &profile);

struct TConfigProfileRead {
  std::optional<TConfigProfile> Profile;  // when Errors is empty
  QString Errors;                         // one line per faulty line, each ending in "\r\n"
};

// Checks a whole file: the first line, the layout, every name (known, given once, a
// field the layout has) and every value (a number that fits its registers).
TConfigProfileRead ParseConfigProfile(const QByteArray &content);

// The layout's letter in a profile ("A", "B", "C").
QString ConfigLayoutName(TConfigLayout layout);
