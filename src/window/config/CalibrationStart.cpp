// The start of the encoder's self-calibration on page 9 (RunSelfCalibration): the two
// parameters are checked before anything is written, then written, the procedure
// counter taken and the command sent; the wait keeps the window alive while the encoder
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
  std::optional<TBusyCursor> busy;
  // A way out that does not complete the record completes it as failed, with the
  // message shown.
  std::optional<TRecordScope> record;
  // The page control is disabled while the operation runs: the wait's own dialog
  // carries its Cancel, which Esc presses too.
  std::optional<QProgressDialog> wait;
  quint32 limitMs = 0;
  const TSelfCalRunSteps steps{
      .Starting =
          [&](const TSelfCalStart &start) {
            GreySelfCalLamps();
            if (SelfCalChecksWriteProtect(EncoderSignature)) WarnIfWriteProtected();
            busy.emplace();
            CommErrorText.clear();
            progBarCal->setMaximum(start.ProgressMaximum);
            pnlAselfCalTimeout->setText(SelfCalTimeoutCaption(start.LimitMs));
            limitMs = start.LimitMs;
            QVariantMap parameters;
            if (start.Arc) parameters.insert(QStringLiteral("arc"), qulonglong(*start.Arc));
            if (start.Timeout) parameters.insert(QStringLiteral("timeout"), qulonglong(*start.Timeout));
            record.emplace(*this, TRecordOperation::SelfCalibration, parameters);
            return record->started();
          },
      .Started =
          [&](quint8 counterStart) {
            SelfCalCounterStart = counterStart;
            SelfCalStarted = true;
            ReportCommOk();
            progBarCal->setValue(0);
            btnAC_StartCal->setEnabled(false);
            wait.emplace(SelfCalWaitText(limitMs), QStringLiteral("Cancel"), 0, progBarCal->maximum(), this);
            wait->setObjectName(QStringLiteral("SelfCalibrationWait"));
            wait->setWindowTitle(QString::fromLatin1(ApplicationTitle));
            wait->setWindowModality(Qt::WindowModal);
            wait->setMinimumDuration(0);
            wait->setAutoClose(false);
            wait->setAutoReset(false);
            wait->show();
          },
      .Wait = {.TickMs = TickCountMs, .Wait = WaitMs, .Progress = [&](quint32 startMs, quint32 nowMs) {
                 const int progress = SelfCalProgress(startMs, nowMs, progBarCal->maximum());
                 progBarCal->setValue(progress);
                 wait->setValue(progress);
                 return !wait->wasCanceled();
               }}};
  const TSelfCalRun run =
      RunSelfCalibration(EncoderFamily, EncoderSignature, edACAL_arc->text(), edACAL_timeout->text(), steps);
  if (wait) wait->close();
  btnAC_StartCal->setEnabled(true);
  switch (run.End) {
    case TSelfCalRunEnd::NotSupported:
      return TellNotSupported(this, QStringLiteral("The self-calibration"));
    case TSelfCalRunEnd::Refused:
      return ShowUserMessage(this, run.Refusal);
    case TSelfCalRunEnd::NotStarted:
      return;
    case TSelfCalRunEnd::StartFailed:
      ReportCommError();
      return ShowUserMessage(this, QStringLiteral("The self-calibration could not be started: %1\r\nThe "
                                                  "parameters may have been written in part; the "
                                                  "encoder was not restarted.")
                                       .arg(CommErrorText.simplified()));
    case TSelfCalRunEnd::Answered:
      ReadConfiguration();
      return record->Complete(TRecordOutcome::Done, lblStatus->text());
    case TSelfCalRunEnd::TimeLimit:
      // Not a lost encoder: the page keeps its parameters for the next start.
      SelfCalMayBeRunning = true;
      pnlAselfCalTimeout->setColor(Colors::Red);
      return ShowUserMessage(this, SelfCalTimeLimitText(run.Start.LimitMs));
    case TSelfCalRunEnd::Cancelled:
      SelfCalMayBeRunning = true;
      ShowUserMessage(this, SelfCalCancelledText(), QMessageBox::Information);
      return record->Complete(TRecordOutcome::Cancelled, SelfCalCancelledText());
    case TSelfCalRunEnd::InterfaceLost:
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
