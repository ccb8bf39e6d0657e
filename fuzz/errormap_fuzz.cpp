// libFuzzer target over an error-map file as the load reads it. The first byte chooses
// the size of the map (256 or 512 points); the rest is the file. A file that passes
// stands for bytes whose unwrapping gives its values back, so saving those values and
// loading them again must give the same bytes.

#include "logic/config/ErrorMap.h"
#include "logic/config/ErrorMapFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  const int points = data[0] & 1 ? 512 : 256;
  const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  const TErrorMapFileContent file = ParseErrorMapFile(ErrorMapFileLines(content), points);
  if (!file.Errors.isEmpty()) {
    if (!file.Bytes.empty()) std::abort();  // a refused file gives nothing to write
    return 0;
  }
  if (file.Bytes.size() != std::size_t(points)) std::abort();

  const TErrorMapFileContent again = ParseErrorMapFile(
      ErrorMapFileLines(ErrorMapFileText(TEncoderIdentity{}, UnwrapErrorMap(file.Bytes))), points);
  if (!again.Errors.isEmpty() || again.Bytes != file.Bytes) std::abort();
  return 0;
}
