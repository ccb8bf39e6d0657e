#include <qcustomplot.h>

#include <QCheckBox>
#include <QPushButton>
#include <cstdlib>

#include "link/EncoderCommands.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/Orodja.h"

namespace {

// The lamp panels in the order of NivUXLamp.
constexpr TPanel *TMainForm::*NivUXLampPanels[NivUXLampCount] = {
    &TMainForm::pnlClipADC,
    &TMainForm::pnlAmplitudaWarn,
    &TMainForm::pnlNoOffsetTable,
    &TMainForm::pnlInvalidPNcode,
    &TMainForm::pnlAError,
    &TMainForm::pnlAWarning,
    &TMainForm::pnlTemperaturaAsic,
    &TMainForm::pnlSyncErr,
    &TMainForm::pnlMultiturnErr,
    &TMainForm::pnlSkokPozicije,
    &TMainForm::pnlVref_out_of_range,
    &TMainForm::pnlAsicReset,
    &TMainForm::pnlAmplitudaErr,
    &TMainForm::pnlAmplitudaHi,
};

// Register map of the status step: family 3 reads a 32-bit word and a 10-register
// block, the other families a 16-bit word and a 7-register block.
struct StatusMap {
  quint8 liveWord;
  quint8 persistentWord;
  bool persistentInBank0;  // the 16-bit families keep the persistent word in bank 0
  quint8 wordLength;
  quint8 block;
  quint8 blockLength;
  quint8 levelLength;     // the signal level follows the 2 temperature registers
  quint8 velocityLength;  // and the velocity follows the signal level
};

constexpr StatusMap Family3Map{0x4A, 0x58, false, 4, 0x4E, 10, 4, 4};
constexpr StatusMap Family16Map{0x4A, 0x2C, true, 2, 0x4C, 7, 2, 2};

qint32 SignedValue(quint8 first, quint8 count) {
  const quint32 value = BufferValue(first, count);
  return count == 2 ? static_cast<qint16>(value) : static_cast<qint32>(value);
}

}  // namespace

bool TMainForm::NivUXStatusStep() {
  pnlNivUXstatus->clear();
  pnlNivUXtemp->clear();
  pnlNivUXsignalLvl->clear();
  pnlNivUXvelocity->clear();

  const StatusMap &map = EncoderFamily == FamilyNivUXBank2 ? Family3Map : Family16Map;
  const bool persistent = cbNivUXShowPersistentStatus->isChecked();
  // Any tool may have selected another bank since; its bytes are no status.
  if (persistent && map.persistentInBank0 && SelectedBank != 0 && !WriteRegister(BankSelectRegister, 0))
    return false;
  if (!ReadRegisters(persistent ? map.persistentWord : map.liveWord, map.wordLength)) return false;
  const quint32 word = BufferValue(0, map.wordLength);
  pnlNivUXstatus->setText(ToBinaryText(16, word));

  if (!ReadRegisters(map.block, map.blockLength)) return false;
  pnlNivUXtemp->setText(QString::number(SignedValue(0, 2)));
  const quint32 level = BufferValue(2, map.levelLength);
  EncoderSignalLevel = SignalLevelFromRegister(level);
  EncoderVelocity = static_cast<float>(SignedValue(2 + map.levelLength, map.velocityLength));

  pnlNivUXsignalLvl->setText(QString::number(level));
  EncoderAirGap = NivUXAirGap(EncoderSignalLevel, AirGapK, AirGapN);
  if (EncoderSignalLevel < 1) EncoderSignalLevel = 1;
  lblNivUXairGap->setText(NivUXAirGapText(EncoderAirGap));
  pnlNivUXvelocity->setText(FormatNumber(EncoderVelocity, 4, 0));

  const NivUXStatusView view = DecodeNivUXStatus(EncoderFamily, word);
  for (int i = 0; i < NivUXLampCount; ++i)
    if (view.lamps[i]) (this->*NivUXLampPanels[i])->setColor(*view.lamps[i]);
  if (cbLogErrorsNivuxStatus->isChecked())
    for (const QString &line : view.logLines) AddToMemo(line);

  const qint64 turned =
      std::llabs(static_cast<qint64>(EncoderPosition.ST_value) - static_cast<qint64>(TestStOld));
  if (cbAinstallDraw->isChecked() && turned > 10) {
    const float angle = FoldAngle(EncoderPosition_unit);
    serSignal->addPoint(angle, static_cast<float>(EncoderAirGap),
                        EncoderPosition.WarnBit ? Colors::Orange : AirGapSignalColor);
    if (EncoderPosition.ErrCRC)
      serPointErrWarn->addPoint(angle, chartAinstall->yAxis->range().upper - 20, Colors::Magenta);
  }
  return true;
}

void TMainForm::lblNivUXairGapDblClick() { AirGapN = static_cast<float>(AirGapN - EncoderAirGap); }

void TMainForm::cbNivUXShowPersistentStatusClick() {
  const bool persistent = cbNivUXShowPersistentStatus->isChecked();
  btnNivUXClearPersistentStatus->setEnabled(persistent);
  // The persistent word of the 16-bit families lies in bank 0.
  if (persistent && EncoderConnected) WriteRegister(BankSelectRegister, 0);
}

void TMainForm::btnNivUXClearPersistentStatusClick() {
  if (SaveToNonVolatile(EncoderCommand::ClearPersistentStatus) == TSaveOutcome::Saved)
    ReportCommOk();
  else
    ReportCommError();
}

void TMainForm::cbLogErrorsNivuxStatusClick() { ShowLogMemo(cbLogErrorsNivuxStatus->isChecked()); }
