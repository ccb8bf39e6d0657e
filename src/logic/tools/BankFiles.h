#pragma once

// The CSV files of the bank tools as they are written: the export of every bank and the
// user-memory file (which logic/tools/UserMemoryFile.h reads back). 8-bit text, CR LF
// line ends, ";" between fields, integers in decimal. Line 1 names the encoder, line 2
// the columns, then one line per register.

#include "logic/EncoderTypes.h"
#include "logic/tools/EncoderIdentity.h"

#include <QByteArray>
#include <QString>

enum class TBankFileKind { AllBanks, UserMemory };

// How line 1 of each kind begins, and line 2.
inline constexpr char AllBanksFileTitle[] = "NivUX banks";
inline constexpr char UserMemoryFileTitle[] = "NivUX user memory";
inline constexpr char BankFileColumns[] = "Bank;Address;Value";

// Lines 1 and 2, each with its line end: line 1 the heading and the encoder's identity
// fields, six in all whatever the encoder holds.
QByteArray BankFileHeader(TBankFileKind kind, const TEncoderIdentity &identity);

// Appends "bank;address;value" and the line end for each of the 64 bytes, the
// addresses counting from base.
void AppendBankLines(QByteArray &lines, int bank, int base, const TBiSS_bank &bytes);

// The export's last line when the encoder refused to select bank: the bank it kept.
QByteArray RefusedBankLine(int bank, int selected);
