// libFuzzer target over the electronic data sheet's decoder: any 64 bytes read from an
// encoder's bank as the common part and as the BP3 profile.

#include "logic/tools/EdsDecoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  TBiSS_bank bank{};
  std::copy_n(data, std::min(size, bank.size()), bank.begin());

  const QString common = EdsCommonText(bank);
  const QString profile = EdsProfileText(bank);
  if (!common.startsWith(QLatin1String("EDS ver: ")) || !profile.endsWith(QLatin1String("\r\n")))
    std::abort();

  quint8 sum = 0;
  for (std::size_t i = 0; i < 63; ++i) sum = quint8(sum + bank[i]);
  if (EdsChecksumOk(bank) != (sum == bank[63])) std::abort();
  if (EdsSingleturnBits(bank) < std::max(bank[12], bank[14])) std::abort();  // saturates, never wraps
  EdsProfileBankValid(bank[20], bank[0]);
  return 0;
}
