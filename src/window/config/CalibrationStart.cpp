// The start of the encoder's self-calibration on page 9: the two parameters are checked
// before anything is written, then written, the procedure counter taken and the command
// sent (StartSelfCalibration); the wait keeps the window alive while the encoder
// answers nothing, and the user may end it. An encoder that answers again is read;
// one that does not may still be calibrating, which the window says rather than
// taking it for lost; a lost interface ends the wait at once.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "operations/config/SelfCalibrationOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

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

  QVariantMap parameters;
  if (start.Arc) parameters.insert(QStringLiteral("arc"), qulonglong(*start.Arc));
  if (start.Timeout) parameters.insert(QStringLiteral("timeout"), qulonglong(*start.Timeout));
  // A way out that does not complete the record completes it as failed, with the
  // message shown.
  TRecordScope record(*this, TRecordOperation::SelfCalibration, parameters);
  if (!record.started()) return;
  quint8 counter = 0;
  if (!StartSelfCalibration(*statusPlace, places, start, counter)) {
    ReportCommError();
    return ShowUserMessage(this, QStringLiteral("The self-calibration could not be started: %1\r\nThe "
                                                "parameters may have been written in part; the "
                                                "encoder was not restarted.")
                                     .arg(CommErrorText.simplified()));
  }
  SelfCalCounterStart = counter;
  SelfCalStarted = true;
  ReportCommOk();
  progBarCal->setValue(0);

  btnAC_StartCal->setEnabled(false);
  // The page control is disabled while the operation runs: the wait's own dialog
  // carries its Cancel, which Esc presses too.
  QProgressDialog wait(SelfCalWaitText(start.LimitMs), QStringLiteral("Cancel"), 0, progBarCal->maximum(),
                       this);
  wait.setObjectName(QStringLiteral("SelfCalibrationWait"));
  wait.setWindowTitle(QString::fromLatin1(ApplicationTitle));
  wait.setWindowModality(Qt::WindowModal);
  wait.setMinimumDuration(0);
  wait.setAutoClose(false);
  wait.setAutoReset(false);
  wait.show();
  const TSelfCalWaitSteps steps{
      .TickMs = TickCountMs, .Wait = WaitMs, .Progress = [this, &wait](quint32 startMs, quint32 nowMs) {
        const int progress = SelfCalProgress(startMs, nowMs, progBarCal->maximum());
        progBarCal->setValue(progress);
        wait.setValue(progress);
        return !wait.wasCanceled();
      }};
  const TSelfCalWaitEnd end = WaitForSelfCalibration(*statusPlace, start.LimitMs, steps);
  wait.close();
  btnAC_StartCal->setEnabled(true);
  switch (end) {
    case TSelfCalWaitEnd::Answered:
      ReadConfiguration();
      return record.Complete(TRecordOutcome::Done, lblStatus->text());
    case TSelfCalWaitEnd::TimeLimit:
      // Not a lost encoder: the page keeps its parameters for the next start.
      SelfCalMayBeRunning = true;
      pnlAselfCalTimeout->setColor(Colors::Red);
      return ShowUserMessage(this, SelfCalTimeLimitText(start.LimitMs));
    case TSelfCalWaitEnd::Cancelled:
      SelfCalMayBeRunning = true;
      ShowUserMessage(this, SelfCalCancelledText(), QMessageBox::Information);
      return record.Complete(TRecordOutcome::Cancelled, SelfCalCancelledText());
    case TSelfCalWaitEnd::InterfaceLost:
      break;
  }
  // Discovery takes the link over, as after the main loop's own lost port.
  const QString reason = CommErrorText.simplified();
  ReportCommError();
  LoopTimer->stop();
  initTimer->start();
  ShowUserMessage(this,
                  QStringLiteral("The interface was lost while waiting for the self-calibration (%1). "
                                 "The program looks for it again; the encoder may still be calibrating.")
                      .arg(reason));
}
