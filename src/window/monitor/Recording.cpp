// Measurement recording on the "Test" page: the Debug, Fast and Detail modes write
// one line per main-loop tick, the super-fast mode requests positions back to back
// with the window frozen. Texts and file names are built in RecordingFormat, the file
// and its folder are RecordingFile's.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

#include "link/U380_BiSS_bidirectional.h"
#include "logic/monitor/RecordingFile.h"
#include "logic/monitor/RecordingFormat.h"
#include "operations/monitor/RecordingOperations.h"
#include "record/RecordTypes.h"
#include "window/Main.h"
#include "window/shell/UserMessage.h"

namespace {

// The operating system's millisecond tick; differences are right across its wrap.
quint32 MillisecondTick() { return static_cast<quint32>(QDeadlineTimer::current().deadline()); }

// The window frozen by a super-fast recording shows a sample every tenth of a second,
// the resolution of its elapsed time: repainting every sample would halve the rate
// the interface allows.
constexpr qint64 SuperFastDisplayIntervalMs = 100;

// Appended to the elapsed time when a loop recording closes with no reason to stop early.
const QString FinishedText = QStringLiteral("  FINISHED.");

QString WriteFailedWhy(const QString &error) {
  return QStringLiteral("the file could not be written (%1)").arg(error);
}

// Gives the elapsed time, the reason, and then the file's path in the platform's separators.
QString StoppedEarlyText(const QString &elapsed, const QString &why, const QString &path) {
  return QStringLiteral("The recording stopped early, after %1: %2.\n%3")
      .arg(elapsed, why, QDir::toNativeSeparators(path));
}

// The encoder a recording was started with, as far as its identification tells: the
// maker's by its serial numbers, another maker's by its standard registers.
bool SameRecordedEncoder(const TConnectedEncoder &recorded, const TConnectedEncoder &found) {
  // When either encoder reports as the maker's, its own comparison decides; the standard registers
  // are compared only when neither does.
  if (recorded.IsMaker || found.IsMaker) return found.SameEncoderAs(recorded);
  return recorded.StandardRegisters == found.StandardRegisters;
}

// Two encoders of one part number may differ in their BiSS serial number only.
QString EncoderName(const TConnectedEncoder &encoder) {
  // Part number and serial are joined and trimmed, so part "X" with an empty serial gives "X BiSS
  // serial number …", and two empty fields give just "BiSS serial number …".
  const QString maker =
      QStringLiteral("%1 %2").arg(encoder.Signature.KVT_PartNumber, encoder.Signature.KVT_Serial).trimmed();
  return (maker.isEmpty() ? QString() : maker + QLatin1Char(' ')) + QStringLiteral("BiSS serial number ") +
         BissSerialText(encoder.Signature.SerialNumber);
}

}  // namespace

// The three loop modes share one handler and differ only in their box and mode.
void TMainForm::cbShranjujMeritveDebugClick() {
  LoopRecordingClick(cbShranjujMeritveDebug, TRecordingMode::Debug);
}

void TMainForm::cbShranjujMeritvePosClick() {
  LoopRecordingClick(cbShranjujMeritvePos, TRecordingMode::Fast);
}

void TMainForm::cbShranjujMeritveDetailClick() {
  LoopRecordingClick(cbShranjujMeritveDetail, TRecordingMode::Detail);
}

// Handles a loop recording box being toggled. Clearing it closes the file and reports how the
// recording ended. Checking it starts a file while the main loop is paused.
void TMainForm::LoopRecordingClick(QCheckBox *box, TRecordingMode mode) {
  // One recording at a time.
  const bool on = box->isChecked();
  // The super-fast box is included, so while a loop recording runs no other recording can be
  // started; clearing the box enables them again.
  for (QCheckBox *other :
       {cbShranjujMeritveDebug, cbShranjujMeritvePos, cbShranjujMeritveDetail, cbShranjujMeritvePosFAST})
    if (other != box) other->setEnabled(!on);
  if (!on) {
    // A box cleared after a refused start has no open file, so there is nothing to close or
    // report.
    if (!ShraniFajl->isOpen()) return;
    // The reason is taken and reset together, so the next recording starts without it; an empty
    // reason means the duration ran out or the user stopped the recording.
    QString why = std::exchange(RecordingStopWhy, QString());
    const QString elapsed = lblShraniElapsedTimeMs->text();
    // A failed close becomes the reason only when there is none yet, so the first cause is the one
    // reported.
    if (!ShraniFajl->close() && why.isEmpty()) why = WriteFailedWhy(ShraniFajl->errorString());
    if (why.isEmpty()) return lblShraniElapsedTimeMs->setText(elapsed + FinishedText);
    lblShraniElapsedTimeMs->setText(elapsed + QStringLiteral("  STOPPED EARLY: ") + why + QLatin1Char('.'));
    return ShowUserMessage(this, StoppedEarlyText(elapsed, why, ShraniFajl->path()));
  }

  // With the loop timer stopped, no tick reads or writes while the unlock, the messages and the
  // file creation run; it restarts at the end whether or not the file was created.
  LoopTimer->stop();
  if (mode == TRecordingMode::Debug) {
    // The maker's key and debug command mean something else to other encoders.
    if (IsNivUXFamily(EncoderFamily))
      btnNivUXDebugUnlockClick();
    else
      ShowUserMessage(this,
                      QStringLiteral("This encoder has no sensor debug data; the debug columns of the "
                                     "recording stay empty."),
                      QMessageBox::Information);
    // Set before the file is created, because the header's debug columns depend on this count.
    DebugView.MisSensors = static_cast<quint8>(EncoderFamily == FamilyNivUXBank2 ? 56 : 53);
  }
  // The start tick, encoder and flags are reset only once the file exists, so a refused start
  // leaves them as they were.
  if (StartRecordingFile(mode)) {
    ShraniStartTick = MillisecondTick();
    RecordingEncoder = Encoder;
    RecordingStopWhy.clear();
    RecordingLossMarked = false;
    // The end of an earlier recording is no part of this one's.
    lblShraniElapsedTimeMs->setText(ElapsedSecondsText(0, 2));
  } else {
    // Clearing the box re-enters this handler unchecked, which enables the other boxes again and
    // returns because no file is open.
    box->setChecked(false);
  }
  LoopTimer->start();
}

// Picks the folder, either the configured directory or one derived from the application and
// Documents folders. It builds the file name from the mode, identification, serial and current
// time, then creates the file with its header. It reports a failure to the user and returns false.
bool TMainForm::StartRecordingFile(TRecordingMode mode) {
  const TRecordingFolder chosen =
      RecordingDirectory.isEmpty()
          ? RecordingFolder(QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
          : TRecordingFolder{.Path = RecordingDirectory, .Error = {}};
  // Only a derived folder can carry an error; a configured directory is used as it is, and a
  // problem with it surfaces when the file is created.
  if (!chosen.Error.isEmpty()) {
    ShowUserMessage(this, QStringLiteral("The recording file cannot be created. ") + chosen.Error);
    return false;
  }
  const QString &folder = chosen.Path;
  const QString name =
      RecordingFileName(mode, pnlKvtIdent->text(), pnlKvtSerial->text(), QDateTime::currentDateTime());
  const QString path = FreeRecordingPath(folder, name);
  // The path is shown before creation, so the user sees it even when the file cannot be created.
  mmShranjujIme->setPlainText(QDir::toNativeSeparators(path));
  const QString header = RecordingHeader(mode, EncoderFamily == FamilyNivUXBank2, DebugView.MisSensors);
  if (ShraniFajl->create(path, header)) return true;
  ShowUserMessage(this, QStringLiteral("The recording file cannot be created:\n%1\n%2")
                            .arg(QDir::toNativeSeparators(path), ShraniFajl->errorString()));
  return false;
}

// Returns the checked loop box only while a file is open; the super-fast box is not among them.
QCheckBox *TMainForm::LoopRecordingBox() const {
  if (!ShraniFajl->isOpen()) return nullptr;
  for (QCheckBox *loopBox : {cbShranjujMeritveDebug, cbShranjujMeritvePos, cbShranjujMeritveDetail})
    if (loopBox->isChecked()) return loopBox;
  return nullptr;
}

void TMainForm::StopLoopRecordingEarly(QCheckBox *box, const QString &why) {
  // The reason must be stored before the box is cleared, because the toggled handler takes it at
  // once.
  RecordingStopWhy = why;
  // Its handler closes the file and tells the user.
  box->setChecked(false);
}

bool TMainForm::WriteRecordingMarker(QCheckBox *box, const QString &text) {
  // Any box other than Debug and Fast is treated as Detail.
  const TRecordingMode mode = box == cbShranjujMeritveDebug ? TRecordingMode::Debug
                              : box == cbShranjujMeritvePos ? TRecordingMode::Fast
                                                            : TRecordingMode::Detail;
  // The family of the encoder the recording started with decides the columns, so the marker
  // matches the header written at the start.
  return ShraniFajl->writeLine(RecordingMarkerLine(mode, MillisecondTick() - ShraniStartTick, text,
                                                   RecordingEncoder.Family == FamilyNivUXBank2,
                                                   DebugView.MisSensors));
}

// Writes one "INTERFACE LOST" marker per outage; the flag stays set until RecordingStep writes a
// sample and clears it.
void TMainForm::MarkRecordingInterfaceLost() {
  QCheckBox *box = LoopRecordingBox();
  if (box == nullptr || RecordingLossMarked) return;
  RecordingLossMarked = true;
  if (!WriteRecordingMarker(box, QStringLiteral("INTERFACE LOST")))
    StopLoopRecordingEarly(box, WriteFailedWhy(ShraniFajl->errorString()));
}

// When a different encoder is identified, writes a marker and stops the recording; the marker's
// write result does not change the outcome, since the recording ends either way.
void TMainForm::CheckRecordedEncoder() {
  QCheckBox *box = LoopRecordingBox();
  if (box == nullptr || SameRecordedEncoder(RecordingEncoder, Encoder)) return;
  const QString found = EncoderName(Encoder);
  WriteRecordingMarker(box, QStringLiteral("ANOTHER ENCODER IDENTIFIED (%1). RECORDING ENDED").arg(found));
  StopLoopRecordingEarly(box, QStringLiteral("another encoder was identified (%1); the file records %2")
                                  .arg(found, EncoderName(RecordingEncoder)));
}

// Returns false only when Debug mode's supply request fails. It returns true when no loop
// recording runs and after a write failure, which stops the recording itself.
bool TMainForm::RecordingStep(bool debugDataFresh) {
  QCheckBox *box = LoopRecordingBox();
  if (box == nullptr) return true;

  if (box == cbShranjujMeritveDebug) {
    QByteArray supply;
    // The "e" request is sent first, so the status fields recorded below carry this tick's answer.
    EncoderPosition.ErrComm = Transact(InterfacePort, QByteArrayLiteral("e"), 0, supply);
    if (EncoderPosition.ErrComm != TransactOk) return false;
    lblRXe->setText(QString::fromLatin1(supply).trimmed());
  }

  const TRecordedPosition position{MillisecondTick() - ShraniStartTick, EncoderPosition.RxData,
                                   lblPosMT->text(), lblPosST->text(), PositionErrorOfTick};
  const TRecordedStatus status{pnlNivUXstatus->text(), lblRXe->text(), pnlNivUXsignalLvl->text(),
                               pnlNivUXtemp->text()};
  QString line;
  if (box == cbShranjujMeritveDebug)
    line = DebugLine(position, status, debugDataFresh ? &DebugView : nullptr,
                     EncoderFamily == FamilyNivUXBank2, DebugView.MisSensors);
  else if (box == cbShranjujMeritvePos)
    line = FastLine(position);
  else
    line = DetailLine(position, status);

  lblShraniElapsedTimeMs->setText(ElapsedSecondsText(position.ElapsedMs, 2));
  // Cleared after each sample, so the next outage gets its own marker.
  RecordingLossMarked = false;
  if (!ShraniFajl->writeLine(line)) {
    StopLoopRecordingEarly(box, WriteFailedWhy(ShraniFajl->errorString()));
    return true;
  }
  const qint64 duration = seCasShranjevanja->value();
  // The duration is in seconds and 0 means no limit. With 20, the first sample after 20000 ms
  // clears the box, and the handler closes the file as "FINISHED".
  if (duration > 0 && position.ElapsedMs > duration * 1000) box->setChecked(false);
  return true;
}

// Handles the super-fast box. It runs the whole recording inside this call with the main loop
// stopped and returns only when the duration has passed, a write fails or the application closes.
void TMainForm::cbShranjujMeritvePosFASTClick() {
  // One recording at a time, a refused one included.
  const bool on = cbShranjujMeritvePosFAST->isChecked();
  for (QCheckBox *other : {cbShranjujMeritveDebug, cbShranjujMeritvePos, cbShranjujMeritveDetail})
    other->setEnabled(!on);
  // Repainting and processing events here lets the box and its disabled siblings show before the
  // run blocks the event loop.
  cbShranjujMeritvePosFAST->repaint();
  QCoreApplication::processEvents();
  if (!cbShranjujMeritvePosFAST->isChecked()) {
    // This branch also runs when this handler clears the box after a refused start or a finished
    // run, and it restarts the main loop.
    LoopTimer->start();
    return;
  }

  LoopTimer->stop();
  if (!StartRecordingFile(TRecordingMode::SuperFast)) {
    cbShranjujMeritvePosFAST->setChecked(false);
    return;
  }
  const double durationMs = seCasShranjevanja->value() * 1000.0;
  // The spin edit is in seconds, so anything under 1000 ms means no duration is set, including 0.
  if (durationMs < 1000) {
    // Without a time the loop would never end; the box stays checked and the main loop
    // stopped until the user clears it.
    ShraniFajl->close();
    ShowUserMessage(this, QStringLiteral("Recording time for super-fast recording is not set!"));
    return;
  }

  bool written = true;
  bool lastShown = false;
  double lastElapsedMs = 0;
  std::optional<double> shownAtMs;
  const QByteArray decimalPoint = LocaleDecimalPoint();
  const TSuperFastRun run = RecordPositionsSuperFast(durationMs, [&](double elapsedMs) {
    const bool failed = EncoderPosition.ErrComm != TransactOk || EncoderPosition.ErrTimeout;
    // A sample is shown when it failed, when it is the first, or 100 ms after the last one shown.
    // For samples at 0, 40, 99 and 100 ms, only those at 0 and 100 are shown.
    lastShown = failed || !shownAtMs || elapsedMs - *shownAtMs >= SuperFastDisplayIntervalMs;
    if (lastShown) {
      ShowSuperFastSample(elapsedMs);
      shownAtMs = elapsedMs;
    }
    lastElapsedMs = elapsedMs;
    written = ShraniFajl->writeEncodedLine(SuperFastLine(elapsedMs, EncoderPosition, MultiturnBits,
                                                         SuperFastErrorText(EncoderPosition), decimalPoint));
    // Returning false ends the run, either on a write failure or when the application is closing.
    return written && !QCoreApplication::closingDown();
  });
  // Shows the final time even when the last sample was skipped by the throttle.
  if (!lastShown) ShowSuperFastSample(lastElapsedMs);
  // Read before the label is overwritten, for the failure message.
  const QString elapsed = lblShraniElapsedTimeMs->text();
  // The file is closed even after a failed write, and both results must succeed for the recording
  // to count as written.
  written = ShraniFajl->close() && written;
  const QString why = written ? QString() : WriteFailedWhy(ShraniFajl->errorString());
  lblShraniElapsedTimeMs->setText(SuperFastFinishedText(run.Samples, run.ElapsedMs, why));
  if (!written) ShowUserMessage(this, StoppedEarlyText(elapsed, why, ShraniFajl->path()));
  // Clearing the box re-enters the handler, which enables the loop boxes again and restarts the
  // timer.
  cbShranjujMeritvePosFAST->setChecked(false);
  LoopTimer->start();
}

// Shows a super-fast sample as the main loop would, with the time so far.
void TMainForm::ShowSuperFastSample(double elapsedMs) {
  const TEncoderPosition &frame = EncoderPosition;
  // A completed transaction with a timeout shows the encoder as disconnected; a failed transaction
  // updates only the time.
  if (frame.ErrComm == TransactOk && frame.ErrTimeout) {
    ShowEncoderDisconnected();
    if (cbLogErrorsPos->isChecked()) AddToMemo(QStringLiteral("Timeout error"));
  } else if (frame.ErrComm == TransactOk) {
    ShowFrameIndicators();
    // The explicit repaints are needed because events are not processed while the super-fast loop
    // runs.
    pnlEncErr->repaint();
    pnlEncWarn->repaint();
    ShowPositionInUnits();
    lblPosUnit->repaint();
  }
  lblShraniElapsedTimeMs->setText(ElapsedSecondsText(elapsedMs, 1));
  lblShraniElapsedTimeMs->repaint();
}

// The loop timer's interval is the delay in milliseconds, between 1 and 10000.
void TMainForm::seFrekvencaBranjaChange() { LoopTimer->setInterval(seFrekvencaBranja->value()); }

void TMainForm::btnDbgMaxUpdateClick() {
  // Sets seFrequency to 2 and the loop delay to its 1 ms minimum.
  seFrequency->setValue(2);
  seFrekvencaBranja->setValue(1);
}

// Closes an open loop-recording file; a super-fast run ends inside its own handler once the
// application is closing.
void TMainForm::FormClose() {
  if (cbShranjujMeritveDebug->isChecked() || cbShranjujMeritvePos->isChecked() ||
      cbShranjujMeritveDetail->isChecked())
    ShraniFajl->close();
}
