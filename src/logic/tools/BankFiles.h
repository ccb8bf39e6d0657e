#pragma once

// The CSV files of the bank tools: the export of every bank and the user-memory file.
// 8-bit text, CR LF line ends, ";" between fields, integers in decimal. Line 1 names
// the encoder, line 2 the columns, then one line per register.

#include "logic/EncoderTypes.h"
#include "logic/tools/EncoderIdentity.h"
#include "logic/tools/UserMemory.h"

#include <QByteArray>
#include <QString>
#include <map>

enum class TBankFileKind { AllBanks, UserMemory };

// Lines 1 and 2, each with its line end: line 1 the heading and the encoder's identity
// fields, six in all whatever the encoder holds.
QByteArray BankFileHeader(TBankFileKind kind, const TEncoderIdentity &identity);

// Appends "bank;address;value" and the line end for each of the 64 bytes, the
// addresses counting from base.
void AppendBankLines(QByteArray &lines, int bank, int base, const TBiSS_bank &bytes);

// The export's last line when the encoder refused to select bank: the bank it kept.
QByteArray RefusedBankLine(int bank, int selected);

// A user-memory file checked line by line before anything is written. A data line is
// bank;address;value, each a decimal number or "0x" and hexadecimal digits (a decimal
// comma reads as a point, so it makes the line fail). The bank must be a user bank and
// the address 0 to 63, both checked on the whole number; the value keeps its low 8
// bits. Every other line is named in the errors, and nothing of it is kept.
class TUserMemoryLoad {
 public:
  explicit TUserMemoryLoad(const TUserBanks &banks) : Banks(banks) {}

  // Checks line number (counting from 1) and puts a good line's value into its
  // bank's image.
  void addLine(int number, const QString &line);

  // One image per bank the file names, in ascending bank order; the bytes a file
  // does not name are 0, and a byte named twice keeps its last value.
  const std::map<quint16, TBiSS_bank> &images() const { return Images; }
  // One line per refused line, each ending in "\r\n".
  const QString &errors() const { return Errors; }

 private:
  TUserBanks Banks;
  std::map<quint16, TBiSS_bank> Images;
  QString Errors;
};
