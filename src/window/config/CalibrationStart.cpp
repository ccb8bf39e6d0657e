// The start of the encoder's self-calibration on page 9 (RunSelfCalibration): the two
// parameters are checked before anything is written, then written, the procedure
// counter taken and the command sent; the wait keeps the window alive while the encoder
// answers nothing, and the configuration read that follows gives the final status.

#include "operations/config/SelfCalibrationOperations.h"
#include "window/Main.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <chrono>

namespace {

// The system's millisecond tick, 32 bits wide: it wraps after 49.7 days.
quint32 TickCountMs() {
  using namespace std::chrono;
  return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void TMainForm::btnAC_StartCalClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  std::optional<TBusyCursor> busy;
  const TSelfCalRunSteps steps{
      .Starting =
          [&](const TSelfCalStart &start) {
            GreySelfCalLamps();
            // A family with a self-calibration has a configuration layout.
            if (SelfCalChecksWriteProtect(EncoderSignature))
              WarnIfWriteProtected(*ConfigLayoutOf(EncoderFamily));
            busy.emplace();
            CommErrorText.clear();
            progBarCal->setMaximum(start.ProgressMaximum);
            pnlAselfCalTimeout->setText(SelfCalTimeoutCaption(start.LimitMs));
          },
      .Started =
          [this](quint8 counterStart) {
            SelfCalCounterStart = counterStart;
            SelfCalStarted = true;
            ReportCommOk();
            progBarCal->setValue(0);
            btnAC_StartCal->setEnabled(false);
          },
      .Wait = {.TickMs = TickCountMs, .Wait = WaitMs, .Progress = [this](quint32 startMs, quint32 nowMs) {
                 progBarCal->setValue(SelfCalProgress(startMs, nowMs, progBarCal->maximum()));
               }}};
  const TSelfCalRun run =
      RunSelfCalibration(EncoderFamily, EncoderSignature, edACAL_arc->text(), edACAL_timeout->text(), steps);
  switch (run.End) {
    case TSelfCalRunEnd::NotSupported:
      return TellNotSupported(this, QStringLiteral("The self-calibration"));
    case TSelfCalRunEnd::Refused:
      return ShowUserMessage(this, run.Refusal);
    case TSelfCalRunEnd::StartFailed:
      return ReportCommError();
    case TSelfCalRunEnd::Silent:
    case TSelfCalRunEnd::Answered:
      break;
  }
  // An encoder still busy when the limit has passed fails this read, which reports it.
  ReadConfiguration();
  btnAC_StartCal->setEnabled(true);
}
