// libFuzzer target over configuration profiles read by `config apply`. Whatever the
// file holds, it is refused with errors or read into a profile whose every field fits
// its registers and which, written again, reads back the same.

#include "logic/config/ConfigProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
  const TConfigProfileRead read = ParseConfigProfile(content);
  if (read.Profile.has_value() == !read.Errors.isEmpty()) std::abort();
  if (!read.Profile) return 0;
  const TConfigProfile &profile = *read.Profile;
  for (int field = 0; field < ConfigFieldCount; ++field) {
    if (!profile.Fields[field]) continue;
    const std::optional<TRegisterSpan> span = ConfigFieldSpan(profile.Layout, TConfigField(field));
    if (!span || (span->Width < 8 && *profile.Fields[field] >> (8 * span->Width) != 0)) std::abort();
  }
  const TConfigProfileRead again = ParseConfigProfile(ConfigProfileText(profile));
  if (!again.Profile || again.Profile->Fields != profile.Fields || again.Profile->Layout != profile.Layout)
    std::abort();
  return 0;
}
