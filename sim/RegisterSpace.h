#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

namespace sim {

// What a bank holds decides who may write it and which save command stores it.
enum class BankRole {
  Configuration,   // settings; locked by write protection, stored by "save configuration"
  ErrorMap,        // correction table and its checksums; stored by "save configuration"
  User,            // free for the user; stored by "save user memory"
  Identification,  // maker's identification; read-only
  DataSheet,       // electronic data sheet; read-only
  Debug,           // sensor debug data; read-only, selectable only after the debug unlock
  Reserved,        // present but unused by the program; read-only
};

using BankBytes = std::array<std::uint8_t, 64>;

struct Bank {
  BankRole role = BankRole::User;
  BankBytes ram{};      // what the BiSS registers show now
  BankBytes stored{};   // non-volatile copy, loaded into ram at power-on
  BankBytes factory{};  // what a factory reset restores
  bool hidden = false;  // refuses selection (debug banks until unlocked)
};

// The encoder's 128 byte-wide registers: 0x00-0x3F show the selected bank,
// 0x40-0x7F are the same in every bank (0x40 itself holds the bank number).
class RegisterSpace {
 public:
  static constexpr int kBankSize = 64;
  static constexpr int kRegisterCount = 128;
  static constexpr int kBankSelect = 0x40;

  Bank &addBank(int number, BankRole role);
  bool hasBank(int number) const { return banks_.count(number) != 0; }
  Bank *bank(int number);
  const Bank *bank(int number) const;

  // Selects a bank the way a write to 0x40 does; a bank that does not exist or is
  // hidden is refused and the previous selection stays.
  bool select(int number);
  int selected() const { return selected_; }

  // Register 0x00-0x7F as the BiSS master sees it (RAM of the selected bank).
  std::uint8_t read(int address) const;
  // Stores without any protection check.
  void write(int address, std::uint8_t value);

  // Fixed registers 0x40-0x7F.
  std::uint8_t fixed(int address) const { return fixed_[static_cast<std::size_t>(address - kBankSize)]; }
  void setFixed(int address, std::uint8_t value) {
    fixed_[static_cast<std::size_t>(address - kBankSize)] = value;
  }
  // Writes text into consecutive fixed registers, padding with `pad` up to `length`.
  void setFixedText(int address, std::string_view text, int length, char pad = ' ');

  // Power-on: every bank's RAM is reloaded from non-volatile memory, bank 0 selected.
  void powerOn();
  // Non-volatile copy of every bank of the role := RAM.
  void store(BankRole role);
  // The current contents become what power-on and factory reset load.
  void commitAsFactory();

  const std::map<int, Bank> &banks() const { return banks_; }

 private:
  std::map<int, Bank> banks_;
  std::array<std::uint8_t, kBankSize> fixed_{};
  int selected_ = 0;
};

// Low 8 bits of the sum of bytes [first, first + count).
std::uint8_t byte_sum(const BankBytes &bytes, int first = 0, int count = 63);

// Big-endian multi-byte fields inside a bank.
void put_be(BankBytes &bytes, int at, std::uint64_t value, int width);
std::uint64_t get_be(const BankBytes &bytes, int at, int width);
void put_text(BankBytes &bytes, int at, std::string_view text, int length, char pad = ' ');

}  // namespace sim
