/*
 * Decides when the configuration and error-map banks may change, and carries out saving and
 * factory reset. Every gate goes through configuration_locked, which reads the stored copy of the
 * write-protect register, so a protect value written only to RAM takes effect after the next save.
 */
#include "sim/Configuration.h"

namespace sim {

namespace {

bool settings(BankRole role) { return role == BankRole::Configuration || role == BankRole::ErrorMap; }

}  // namespace

bool configuration_locked(const RegisterSpace &registers, const Profile &profile) {
  // A negative address means the profile has no write protection.
  if (profile.writeProtectAddress < 0) return false;
  const Bank *config = registers.bank(profile.configBank);
  return config->stored[static_cast<std::size_t>(profile.writeProtectAddress)] != kWriteAllowed;
}

bool bank_writable(const RegisterSpace &registers, const Profile &profile, int bank) {
  const Bank *b = registers.bank(bank);
  if (b == nullptr) return false;
  // Configuration and error-map banks follow the lock; of the other roles only User banks are
  // writable.
  if (settings(b->role)) return !configuration_locked(registers, profile);
  return b->role == BankRole::User;
}

void save_configuration(RegisterSpace &registers, const Profile &profile) {
  if (configuration_locked(registers, profile)) return;
  // Checksums are put into RAM before the store below, so the stored copies carry them.
  update_error_map_checksums(registers, profile.errorMap);
  for (const auto &[number, bank] : registers.banks())
    if (bank.role == BankRole::Configuration) registers.bank(number)->ram[63] = byte_sum(bank.ram);
  registers.store(BankRole::Configuration);
  registers.store(BankRole::ErrorMap);
}

// Returns false and changes nothing when locked; otherwise RAM and stored copies of every settings
// bank return to their factory bytes.
bool factory_reset(RegisterSpace &registers, const Profile &profile) {
  if (configuration_locked(registers, profile)) return false;
  for (const auto &[number, bank] : registers.banks()) {
    if (!settings(bank.role)) continue;
    Bank *b = registers.bank(number);
    b->ram = b->factory;
    b->stored = b->factory;
  }
  return true;
}

}  // namespace sim
