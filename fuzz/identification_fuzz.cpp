// libFuzzer target over encoder identification from register bytes: the first byte is
// the family before identification, then the fixed registers 0x40-0x7F, the bank-0
// version words, bank 1 and bank 2 follow (missing bytes read as 0).

#include "logic/link/IdentificationDecoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

TBiSS_bank Take(const std::uint8_t *&data, std::size_t &size) {
  TBiSS_bank bank{};
  const std::size_t taken = std::min(size, bank.size());
  std::copy_n(data, taken, bank.begin());
  data += taken;
  size -= taken;
  return bank;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  quint8 family = data[0] % 7;
  ++data;
  --size;
  const TBiSS_bank fixed = Take(data, size);
  const TBiSS_bank words = Take(data, size);
  const TBiSS_bank bank1 = Take(data, size);
  const TBiSS_bank bank2 = Take(data, size);

  TEncoderSignature signature;
  if (!DecodeFixedRegisters(fixed, signature, family)) {
    if (family != FamilyDeviceId) std::abort();
    quint8 singleturn = 0, multiturn = 0;
    if (DecodeDeviceIdLengths(fixed[0], singleturn, multiturn) &&
        (singleturn < 3 || singleturn > 13 || multiturn > 24))
      std::abort();
    return 0;
  }
  if (family > FamilyDeviceId || signature.KVT_SerialDecoded.size() != 6 ||
      signature.KVT_PartNumber.size() > 21)
    std::abort();
  if (FixedSerialText(fixed).size() > 8 || ExtendedSerialText(bank1).size() > 16) std::abort();
  if (UsesOlderVersionLayout(family, words) && family != FamilyNivUX) std::abort();
  DecodeVersionWords(words, signature);
  if (signature.KVT_FWverMajor > 0xFFFF || signature.KVT_FWverSVN > 0xFFFF) std::abort();
  DecodeBank2Block(bank2, signature);
  if (signature.KVT_Serial.size() > 16 || signature.KVT_PartNumber.size() > 20) std::abort();
  return 0;
}
