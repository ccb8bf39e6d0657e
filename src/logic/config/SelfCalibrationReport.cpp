// The self-calibration report of the Copy button, from the lamps as the page paints
// them. In a file of its own: comparing colours takes Qt Gui, which a program that
// reads lamps without painting them does not load.

#include "logic/Colors.h"
#include "logic/TextHelpers.h"
#include "logic/config/SelfCalibration.h"

namespace {

// The lamps after "Calibration successfull" in the order the report names them.
constexpr SelfCalLamp ReportedLamps[] = {
    SelfCalLamp::Timeout,    SelfCalLamp::OutOfRange,   SelfCalLamp::NoCorrection,
    SelfCalLamp::UserErrMap, SelfCalLamp::EncoderError, SelfCalLamp::NumericalErr,
    SelfCalLamp::RadialDisp, SelfCalLamp::WriteErr,     SelfCalLamp::ParamOutOfRange,
};

}  // namespace

QString SelfCalReportText(const TSelfCalReportSource &source) {
  const auto lit = [&](SelfCalLamp lamp) { return source.Colors[SelfCalLampIndex(lamp)] != Colors::Grey; };
  const auto caption = [&](SelfCalLamp lamp) { return source.Captions[SelfCalLampIndex(lamp)] + LineEnd; };
  QString text = QStringLiteral("Part number: ") + source.PartNumber + LineEnd;
  text += QStringLiteral("FW version: ") + source.FirmwareVersion + LineEnd;
  text += QStringLiteral("Serial number: ") + source.Serial + LineEnd;
  text += QStringLiteral("Self-cal status: 0x") +
          QStringLiteral("%1").arg(source.Status, 8, 16, QChar('0')).toUpper() + LineEnd;
  if (lit(SelfCalLamp::Finished)) text += caption(SelfCalLamp::Finished);
  const QColor successful = source.Colors[SelfCalLampIndex(SelfCalLamp::Successful)];
  if (successful == Colors::Lime) text += caption(SelfCalLamp::Successful);
  if (successful == Colors::Red) text += QStringLiteral("Self-cal FAILED") + LineEnd;
  for (const SelfCalLamp lamp : ReportedLamps)
    if (lit(lamp)) text += caption(lamp);
  return text + source.Results;
}
