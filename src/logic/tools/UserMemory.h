#pragma once

// The user memory of the encoder: which banks the data sheet names for it, whether
// that range can be trusted with writes, and the texts of the memory test.

#include <QString>
#include <optional>

// A range of user banks, first to last, both included.
struct TUserBanks {
  quint16 First = 0;
  quint16 Last = 0;
  int count() const { return Last - First + 1; }
  bool contains(int bank) const { return bank >= First && bank <= Last; }
};

// The user banks the data sheet names; nullopt when either limit is 0xFFFF (none).
std::optional<TUserBanks> NamedUserBanks(quint16 first, quint16 last);

// What the data sheet says besides the range, which decides whether it can be trusted.
struct TDataSheetFacts {
  bool CommonChecksumOk = false;
  quint16 CommonBank = 0xFFFF;   // the bank of the common part
  quint16 ProfileBank = 0xFFFF;  // the bank of the BiSS profile; 0xFFFF when none
};

// Why the range must not be written: a data sheet with a bad checksum, a first bank
// above the last, or a range over banks that hold the configuration, the
// identification or the data sheet itself (an erased data sheet names bank 0). The
// whole refusal text ("Refused: no usable user memory ..."); empty when the range is
// safe to write.
QString UserBanksRefusal(const TUserBanks &banks, const TDataSheetFacts &facts);

// The confirmation before the destructive test, naming the banks it overwrites.
QString UserMemoryTestQuestion(const TUserBanks &banks);

// Where the memory test is, for its progress bar and label.
struct TUserTestProgress {
  enum Phase { Write, Save, PowerCycle, Read };
  int Run = 0;  // 0 or 1
  Phase Step = Write;
  int Bank = 0;  // the bank written or read
  int Done = 0;  // the progress bar's value; its maximum is four times the bank count
};

// "Test in progress..." and the run and bank or the step in progress.
QString UserMemoryTestText(const TUserTestProgress &progress);

// The first difference the test's verify found, in decimal.
QString VerifyFailedText(int bank, int address, int expected, int read);

// A byte that reads back other than it was written, after a load: "Bank 50, address 9:
// written 18, read 255".
QString ReadBackDifferenceText(int bank, int address, int written, int read);
