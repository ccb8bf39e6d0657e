// The main loop: every LoopTimer tick reads one position frame and shows it, finds
// and identifies a newly attached encoder, and hands over to the branch of the page
// that is shown. A tick ends with "Comm OK" or with the error path; a port that is
// gone hands the link back to discovery.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/config/SelfCalibration.h"
#include "logic/monitor/PositionReadout.h"
#include "logic/tools/EncoderData.h"
#include "operations/tools/IdentificationOperations.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTimer>

namespace {

const QString EncoderDisconnectedText = QStringLiteral("ENCODER DISCONNECTED");

// The tick's status before its first exchange.
constexpr qint32 NothingExchanged = 999;

// Consecutive TIMEOUT answers a family 2 encoder may give while its status page is
// shown before it counts as disconnected.
constexpr qint32 StatusPageTimeoutTolerance = 20;

// The drain after a failed encoder check waits for this many bytes, i.e. for the
// whole reply time-out, collecting whatever the interface still sends.
constexpr quint32 DrainLength = 100;
constexpr quint32 DrainDelayMs = 150;

// Ticks after which the Dravo status latch starts over.
constexpr quint32 StatusLatchTicks = 20;

}  // namespace

void TMainForm::LoopTimerTimer() {
  // A tick asked for while one runs (a page switch during the encoder check's pause
  // starts the timer) runs after it, never inside it.
  if (LoopTickRunning) return LoopTimer->start();
  LoopTimer->stop();
  const QScopedValueRollback running(LoopTickRunning, true);
  EncoderPosition.ErrComm = NothingExchanged;
  QByteArray lastReply;

  if (IsPageShown(TabSettings) && !ReadInterfaceStatus(lastReply)) return FailLoopTick(lastReply);

  if (!EncoderConnected) {
    CheckEncoder(lastReply);
    if (!EncoderConnected) return FailLoopTick(lastReply);
  }

  RequestPosition();
  if (EncoderPosition.ErrComm != TransactOk) return FailLoopTick(lastReply);
  lblPosRX->setText(EncoderPosition.RxData);
  if (EncoderPosition.ErrTimeout) return ShowPositionTimeout();
  ShowPositionFrame();

  const bool nivuxStatus = IsServedPageShown(TabNivUXStatus) || cbShranjujMeritveDebug->isChecked() ||
                           cbShranjujMeritveDetail->isChecked();
  if (nivuxStatus && !NivUXStatusStep()) return FailLoopTick(lastReply);
  if (IsServedPageShown(tabCalibration) && !CalibrationStatusStep()) return FailLoopTick(lastReply);
  bool debugDataFresh = false;
  if (DebugReadDue() && !DebugReadStep(debugDataFresh)) return FailLoopTick(lastReply);
  if (IsServedPageShown(tabDravoStatus) && !DravoStatusStep()) return FailLoopTick(lastReply);

  if (!EncoderPosition.ErrBit && !EncoderPosition.ErrCRC && EncoderPosition.ErrComm == TransactOk) {
    TestMtOld = EncoderPosition.MT_value;
    TestStOld = static_cast<qint32>(EncoderPosition.ST_value);
  }
  if (!RecordingStep(debugDataFresh)) return FailLoopTick(lastReply);

  if (EncoderPosition.ErrComm == TransactOk)
    FinishLoopTick();
  else
    FailLoopTick(lastReply);
}

bool TMainForm::ReadInterfaceStatus(QByteArray &lastReply) {
  struct TReadout {
    const char *Command;
    TLabel *Label;
  };
  const TReadout readouts[] = {{"v", lblRXv}, {"i", lblRXi}, {"4", lblRX4}, {"m", lblRXm}, {"b", lblRXb},
                               {"e", lblRXe}, {"t", lblRXt}, {"s", lblRXs}, {"r", lblRXr}};
  for (const TReadout &readout : readouts) {
    EncoderPosition.ErrComm = Transact(InterfacePort, QByteArray(readout.Command), 0, lastReply);
    if (EncoderPosition.ErrComm != TransactOk) return false;
    readout.Label->setText(readout.Label == lblRXi ? InterfaceStatusText(lastReply)
                                                   : QString::fromLatin1(lastReply));
  }
  SetReadoutLive(true);
  return true;
}

void TMainForm::CheckEncoder(QByteArray &lastReply) {
  ToggleCommLight();
  const TEncoderPresence presence = CheckEncoderPresence();
  if (presence != TEncoderPresence::Failed) pnl0x42->setText(RegisterHexText(RegisterBuffer[0]));
  if (presence == TEncoderPresence::Answers) {
    ToggleCommLight();
    bool identified = false;
    const auto identityRead = [this, &identified](TIdentityRead read) {
      identified = read == TIdentityRead::Identified || read == TIdentityRead::Foreign;
      if (ShowIdentity(read))
        qInfo().noquote() << QStringLiteral("Encoder identified: %1 (family %2)")
                                 .arg(EncoderSignature.KVT_PartNumber.isEmpty()
                                          ? lblManufIDTxt->text()
                                          : EncoderSignature.KVT_PartNumber)
                                 .arg(EncoderFamily);
      else
        qInfo().noquote()
            << QStringLiteral("An encoder answers, but its identification failed: %1")
                   .arg(QString(CommErrorText).replace(QLatin1String("\r\n"), QLatin1String(" ")));
    };
    IdentifyConnectedEncoder(Encoder,
                             {.IdentityRead = identityRead, .CommonPartArrived = DataSheetCommonShown()});
    ShowDataSheet();
    EncoderConnected = true;
    if (EncoderIdentifiedBefore) CountReconnect();
    EncoderIdentifiedBefore = true;
    if (identified) CheckRecordedEncoder();
    return;
  }
  WaitMs(DrainDelayMs);
  ReceiveReply(InterfacePort, DrainLength, lastReply);
  PurgePort(InterfacePort);
  SetReadoutLive(true);
  lblPosUnit->setText(SilentEncoderText());
}

QString TMainForm::SilentEncoderText() const {
  return SelfCalMayBeRunning ? SelfCalBusyText : EncoderDisconnectedText;
}

void TMainForm::ShowPositionTimeout() {
  CountTimeout();
  if (EncoderFamily == FamilyNivUX && IsPageShown(TabNivUXStatus)) {
    if (++WAR_DisconnectCounter > StatusPageTimeoutTolerance) {
      EncoderConnected = false;
      WAR_DisconnectCounter = 0;
    }
  } else {
    ShowEncoderDisconnected();
  }
  if (cbLogErrorsPos->isChecked() && !cbCiklirajIzklope->isChecked())
    AddToMemo(QStringLiteral("Timeout error"));
  RestartLoopUnlessCycling();
}

void TMainForm::ShowEncoderDisconnected() {
  EncoderConnected = false;
  SetReadoutLive(true);
  for (TLabel *label : {lblPosMT, lblPosST, lblPosUnit}) label->setText(SilentEncoderText());
  pnlEncErr->setColor(Colors::buttonFace());
  pnlEncWarn->setColor(Colors::buttonFace());
}

void TMainForm::ShowPositionFrame() {
  const TEncoderPosition &frame = EncoderPosition;
  WAR_DisconnectCounter = 0;
  SelfCalMayBeRunning = false;
  lblRxBin->setText(frame.RxBinDebug);
  lblPosMT->setText(EncoderMTmaxCount >= 2 ? QString::number(frame.MT_value) : QString());
  lblPosST->setText(QString::number(frame.ST_value));

  ShowFrameIndicators();

  const bool logErrors = cbLogErrorsPos->isChecked();
  PositionErrorOfTick = PositionErrorText(frame, logErrors, TestMtOld, TestStOld);
  if (logErrors && !PositionErrorOfTick.isEmpty())
    AddToMemo(PositionErrorLine(PositionErrorOfTick, frame.RxData));

  ShowPositionInUnits();
}

void TMainForm::ShowFrameIndicators() {
  const TEncoderPosition &frame = EncoderPosition;
  pnlEncErr->setColor(frame.ErrBit ? Colors::LightRed : Colors::Grey);
  pnlEncWarn->setColor(frame.WarnBit ? Colors::Orange : Colors::Grey);
  pnlCRCerror->setColor(frame.ErrCRC ? Colors::LightRed : Colors::Grey);
  CountFrame(frame);
}

void TMainForm::ShowPositionInUnits() {
  SetReadoutLive(true);
  const TEncoderPosition &frame = EncoderPosition;
  // Without multiturn bits the frame leaves MT_value as an earlier frame set it.
  const qint32 multiturn = EncoderMTmaxCount >= 2 ? frame.MT_value : 0;
  EncoderPosition_cnt = PositionInCounts(multiturn, frame.ST_value, CountsPerRevolution(SingleturnBits));
  EncoderPosition_unit = EncoderPosition_cnt * EncoderResolution;
  lblPosUnit->setText(PositionUnitText(EncoderPosition_unit, edUnit->text()));
}

void TMainForm::ShowReadoutStale() {
  SetReadoutLive(false);
  lblPosUnit->setText(QStringLiteral("Supply OFF"));
  for (TPanel *lamp : {pnlEncErr, pnlEncWarn, pnlCRCerror}) lamp->setColor(Colors::buttonFace());
  // The link's state: the interface confirmed the supply off. A command that failed
  // leaves the failure shown.
  if (SupplyStatus != TransactOk) return;
  lblStatus->setText(QStringLiteral("Encoder supply OFF"));
  lblStatus->setColor(Colors::buttonFace());
}

void TMainForm::SetReadoutLive(bool live) {
  if (ReadoutLive == live) return;
  ReadoutLive = live;
  // Greyed, the last values read stay visible as what they are: old.
  for (QWidget *readout :
       std::initializer_list<QWidget *>{lblPosUnit, lblPosMT, lblPosST, lblPosRX, lblRxBin, gReadoutData})
    readout->setEnabled(live);
}

void TMainForm::FinishLoopTick() {
  RestartLoopUnlessCycling();
  if (++CycleCounter > StatusLatchTicks) {
    CycleCounter = 0;
    Encoder_Status_delay = 0;
  }
  if (LogCommsEnabled) {
    // The log's lines end in CR LF (replies in CR CR LF); the memo wants plain line feeds.
    QString log = CommLog;
    log.remove(QChar('\r'));
    Memo1->moveCursor(QTextCursor::End);
    Memo1->insertPlainText(log);
    CommLog.clear();
  }
  ToggleCommLight();
  ShowStatusText(QStringLiteral("Comm OK"));
  lblStatus->setColor(Colors::LightGreen);
}

void TMainForm::FailLoopTick(const QByteArray &lastReply) {
  ShowStatusText(QStringLiteral("Error\r\n") + QString::fromLatin1(lastReply) + CommErrorText);
  lblStatus->setColor(Colors::LightRed);
  EncoderConnected = false;
  if (EncoderPosition.ErrComm == TransactTimeout) CountTimeout();
  if (EncoderPosition.ErrComm < TransactTimeout) {
    qInfo().noquote() << QStringLiteral("Interface lost (%1); searching again").arg(EncoderPosition.ErrComm);
    LoopTimer->stop();  // a tick asked for meanwhile would search alongside discovery
    initTimer->start();
  } else {
    RestartLoopUnlessCycling();
  }
}

void TMainForm::RestartLoopUnlessCycling() {
  if (!cbCiklirajIzklope->isChecked()) LoopTimer->start();
}
