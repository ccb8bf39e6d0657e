// libFuzzer target over the sensor debug view's decoding of the encoder's debug bank.
// The first three bytes choose the family, the communication version and the code
// length; the next 64 (repeated for a second read) are the bank.

#include "logic/config/SensorDebug.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 3 + 64) return 0;
  const quint8 family = data[0] % 8;
  const quint32 commVersion = data[1] % 16;
  const qint32 codeLength = qint32(data[2] % 16) - 2;  // also outside the table
  const TDebugLayout layout = DebugLayoutOf(family, commVersion);

  TDebugViewState state;
  ClearCycleSamples(state);
  ClearEnvelope(state);
  ComputeTukeyWindow(codeLength, state);
  for (std::size_t at = 3; at + 64 <= size; at += 64) {
    TBiSS_bank bank{};
    std::memcpy(bank.data(), data + at, 64);
    DecodeDebugBank(bank, layout, codeLength, state);
    for (const QPointF &point : DecodingPoints(state, codeLength))
      if (point.x() < 1 || point.x() > state.MisSensors) std::abort();  // a point without a sensor
    ComparisonLine(state);
    CodeLabelText(state, codeLength);
    if (const quint16 cycle = AddCycleSample(state); cycle > 0) CycleTimeText(cycle, 72);
    CodeSpectrum(state, codeLength);
    TiltText(EstimateTilt(state).Tilt);
  }
  return 0;
}
