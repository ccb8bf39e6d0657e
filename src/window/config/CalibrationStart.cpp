// The start of the encoder's self-calibration on page 9: the two parameters are checked
// before anything is written, then written, the procedure counter taken and the command
// sent (StartSelfCalibration); the wait keeps the window alive while the encoder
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
  const std::optional<TSelfCalStatusPlace> statusPlace = SelfCalStatusPlace(EncoderFamily);
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(EncoderFamily);
  if (!statusPlace || !layout) {
    TellNotSupported(this, QStringLiteral("The self-calibration"));
    return;
  }
  const TSelfCalParameterPlaces places = SelfCalParameterPlaces(EncoderFamily, EncoderSignature);
  const TSelfCalStart start = ParseSelfCalStart(places, edACAL_arc->text(), edACAL_timeout->text());
  if (!start.Error.isEmpty()) {
    ShowUserMessage(this, start.Error);
    return;
  }

  GreySelfCalLamps();
  if (SelfCalChecksWriteProtect(EncoderSignature)) WarnIfWriteProtected();
  const TBusyCursor busy;
  CommErrorText.clear();
  progBarCal->setMaximum(start.ProgressMaximum);
  pnlAselfCalTimeout->setText(SelfCalTimeoutCaption(start.LimitMs));

  quint8 counter = 0;
  if (!StartSelfCalibration(*statusPlace, places, start, counter)) return ReportCommError();
  SelfCalCounterStart = counter;
  SelfCalStarted = true;
  ReportCommOk();
  progBarCal->setValue(0);

  btnAC_StartCal->setEnabled(false);
  const TSelfCalWaitSteps steps{
      .TickMs = TickCountMs, .Wait = WaitMs, .Progress = [this](quint32 startMs, quint32 nowMs) {
        progBarCal->setValue(SelfCalProgress(startMs, nowMs, progBarCal->maximum()));
      }};
  WaitForSelfCalibration(*statusPlace, start.LimitMs, steps);
  // An encoder still busy when the limit has passed fails this read, which reports it.
  ReadConfiguration();
  btnAC_StartCal->setEnabled(true);
}
