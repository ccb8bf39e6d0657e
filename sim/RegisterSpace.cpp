/*
 * Models the encoder's register file. Banks live in a map keyed by number, each with ram, stored
 * and factory byte copies, and a separate 64-byte array holds the fixed registers. Addresses below
 * 64 go to the selected bank's ram, the rest to the fixed array. select() mirrors the choice into
 * register 0x40. powerOn(), store() and commitAsFactory() copy whole arrays between the three
 * copies. Free helpers read and write big-endian fields, text and byte sums inside a bank.
 */
#include "sim/RegisterSpace.h"

namespace sim {

Bank &RegisterSpace::addBank(int number, BankRole role) {
  // operator[] creates the bank or reuses an existing one. Re-adding keeps its bytes but resets
  // role and hidden.
  Bank &bank = banks_[number];
  bank.role = role;
  bank.hidden = role == BankRole::Debug;
  return bank;
}

Bank *RegisterSpace::bank(int number) {
  const auto it = banks_.find(number);
  return it == banks_.end() ? nullptr : &it->second;
}

const Bank *RegisterSpace::bank(int number) const {
  const auto it = banks_.find(number);
  return it == banks_.end() ? nullptr : &it->second;
}

bool RegisterSpace::select(int number) {
  const Bank *target = bank(number);
  if (target == nullptr || target->hidden) return false;
  selected_ = number;
  setFixed(kBankSelect, static_cast<std::uint8_t>(number));
  return true;
}

// address must lie in 0-127; there is no range check. With no bank selected, the lower half reads
// as 0.
std::uint8_t RegisterSpace::read(int address) const {
  if (address >= kBankSize) return fixed(address);
  const Bank *current = bank(selected_);
  return current == nullptr ? 0 : current->ram[static_cast<std::size_t>(address)];
}

void RegisterSpace::write(int address, std::uint8_t value) {
  if (address >= kBankSize) {
    setFixed(address, value);
    return;
  }
  // A write to 0x00-0x3F is dropped when the selected number has no bank.
  if (Bank *current = bank(selected_)) current->ram[static_cast<std::size_t>(address)] = value;
}

void RegisterSpace::setFixedText(int address, std::string_view text, int length, char pad) {
  for (int i = 0; i < length; ++i) {
    const auto index = static_cast<std::size_t>(i);
    setFixed(address + i, static_cast<std::uint8_t>(index < text.size() ? text[index] : pad));
  }
}

void RegisterSpace::powerOn() {
  for (auto &[number, bank] : banks_) {
    bank.ram = bank.stored;
    // Debug banks lose their unlock at every power-on. select(0) leaves the old selection if bank
    // 0 does not exist.
    if (bank.role == BankRole::Debug) bank.hidden = true;
  }
  select(0);
}

void RegisterSpace::store(BankRole role) {
  for (auto &[number, bank] : banks_)
    if (bank.role == role) bank.stored = bank.ram;
}

void RegisterSpace::commitAsFactory() {
  for (auto &[number, bank] : banks_) {
    bank.stored = bank.ram;
    bank.factory = bank.ram;
  }
}

// The default range 0-62 leaves byte 63 free for a checksum. For bytes 0x80 and 0x90 the sum is
// 0x110, so the result is 0x10.
std::uint8_t byte_sum(const BankBytes &bytes, int first, int count) {
  unsigned sum = 0;
  for (int i = first; i < first + count; ++i) sum += bytes[static_cast<std::size_t>(i)];
  return static_cast<std::uint8_t>(sum);
}

// Most significant byte first: 0x1234 with width 2 gives 0x12 then 0x34. Higher bytes of value
// beyond width are dropped.
void put_be(BankBytes &bytes, int at, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i)
    bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
}

std::uint64_t get_be(const BankBytes &bytes, int at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) value = (value << 8) | bytes[static_cast<std::size_t>(at + i)];
  return value;
}

void put_text(BankBytes &bytes, int at, std::string_view text, int length, char pad) {
  for (int i = 0; i < length; ++i) {
    const auto index = static_cast<std::size_t>(i);
    bytes[static_cast<std::size_t>(at + i)] =
        static_cast<std::uint8_t>(index < text.size() ? text[index] : pad);
  }
}

}  // namespace sim
