#pragma once

// A user-memory file as the load reads it, checked whole before anything is written.
// The file the bulk save writes: line 1 names the encoder ("NivUX user memory;Serial:
// ..."), line 2 the columns ("Bank;Address;Value"); both are the file's own and no
// errors. Every other line is bank;address;value, each a decimal number or "0x" and
// hexadecimal digits, with blanks around (a decimal comma reads as a point, so it makes
// the line fail). The bank must be a user bank and the address 0 to 63, both checked
// on the whole number; the value keeps its low 8 bits. A byte may be named once; the
// lines may come in any order.

#include "logic/EncoderTypes.h"
#include "logic/tools/EncoderIdentity.h"
#include "logic/tools/UserMemory.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

// One user bank as a file names it: its bytes, and which of them the file names.
struct TUserBankImage {
  TBiSS_bank Bytes{};
  quint64 Named = 0;  // bit a: the file names address a

  bool names(int address) const { return (Named >> address) & 1; }
  bool complete() const { return Named == ~quint64(0); }
  int count() const;
  // The bank as it is to be written: the file's byte where it names one, present's
  // elsewhere, so a byte the file does not name keeps what the encoder holds.
  TBiSS_bank over(const TBiSS_bank &present) const;
};

struct TUserMemoryFileContent {
  std::map<quint16, TUserBankImage> Banks;  // in ascending bank order; empty when Errors is not
  QString Errors;                           // one message per faulty line, each ended by CR LF
  TFileOrigin Origin;                       // the encoder line 1 names
  int values() const;                       // the bytes the file names
};

// How many of the first data lines a file must have in the format, or it is refused at
// once as another kind of file (a recording loaded by mistake) without a line-by-line
// list.
inline constexpr int FormatProbeLines = 5;

// Checks the lines of a file (LoadedFileLines) for the user banks. A file none of whose
// first data lines has three fields is refused with one message; a file without data
// lines is refused too. Otherwise every faulty line gets one message, for its first
// fault, and any message leaves Banks empty. lineStarting, when given, is told each
// line's number (from 1) before the line is checked.
TUserMemoryFileContent ParseUserMemoryFile(const QStringList &lines, const TUserBanks &banks,
                                           const std::function<void(int line)> &lineStarting = {});

// The question before a load writes: the file, the number of values, the banks, the
// bytes that keep their values, and originWarning (OtherEncoderWarning) first when
// there is one.
QString UserMemoryLoadQuestion(const TUserMemoryFileContent &file, const QString &fileName,
                               const QString &originWarning);
