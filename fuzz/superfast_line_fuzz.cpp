// libFuzzer target over the super-fast recording's line, whose reply column is the
// interface's raw reply: whatever it holds, the line keeps its five fields and no
// control characters.

#include "logic/monitor/RecordingFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 1) return 0;
  TEncoderPosition frame;
  frame.RxData = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
  frame.ErrTimeout = data[0] & 1;
  frame.ErrBit = data[0] & 2;
  frame.MT_value = data[0];
  const QByteArray line =
      SuperFastLine(data[0] * 0.37, frame, data[0] & 4 ? 12 : 0, SuperFastErrorText(frame), ".");
  if (line.count(';') != 5) std::abort();
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();
  return 0;
}
