/*
 * Runs one status step of the NivUX page and handles the page's air-gap controls. The main loop
 * calls NivUXStatusStep when the page is shown or when either recording checkbox is checked. The
 * step reads the status word, live or persistent according to its checkbox, and shows the values.
 * It sets the shared EncoderSignalLevel, EncoderVelocity and EncoderAirGap, colours the lamps
 * through a member-pointer table in NivUXLamp order, optionally logs the decoded lines, and adds
 * air-gap points to the chart. The remaining handlers change the air-gap zero and the
 * persistent-status view.
 */
#include <qcustomplot.h>

#include <QCheckBox>
#include <QPushButton>
#include <cstdlib>

#include "link/EncoderCommands.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"
#include "operations/monitor/StatusOperations.h"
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

}  // namespace

bool TMainForm::NivUXStatusStep() {
  // The panels are emptied first, so a failed read leaves them blank rather than showing the last
  // tick's values.
  pnlNivUXstatus->clear();
  pnlNivUXtemp->clear();
  pnlNivUXsignalLvl->clear();
  pnlNivUXvelocity->clear();

  TNivUXStatusRead read;
  if (!ReadNivUXStatus(EncoderFamily, cbNivUXShowPersistentStatus->isChecked(), read)) return false;
  pnlNivUXstatus->setText(ToBinaryText(16, read.Word));
  pnlNivUXtemp->setText(QString::number(read.Temperature));
  // The register value is converted first, and the air gap is computed from the converted level
  // before the clamp to 1 below; only later readers of EncoderSignalLevel see the clamped value.
  EncoderSignalLevel = SignalLevelFromRegister(read.SignalLevel);
  EncoderVelocity = read.Velocity;

  pnlNivUXsignalLvl->setText(QString::number(read.SignalLevel));
  EncoderAirGap = NivUXAirGap(EncoderSignalLevel, AirGapK, AirGapN);
  if (EncoderSignalLevel < 1) EncoderSignalLevel = 1;
  lblNivUXairGap->setText(NivUXAirGapText(EncoderAirGap));
  pnlNivUXvelocity->setText(FormatNumber(EncoderVelocity, 4, 0));

  const NivUXStatusView view = DecodeNivUXStatus(EncoderFamily, read.Word);
  // A lamp whose entry in the decoded view is empty is not recoloured and keeps its last colour.
  for (int i = 0; i < NivUXLampCount; ++i)
    if (view.lamps[i]) (this->*NivUXLampPanels[i])->setColor(LampColor(*view.lamps[i]));
  if (cbLogErrorsNivuxStatus->isChecked())
    for (const QString &line : view.logLines) AddToMemo(line);

  // TestStOld still holds the singleturn value of the last good frame, because the main loop
  // updates it only after the status steps have run.
  const qint64 turned =
      std::llabs(static_cast<qint64>(EncoderPosition.ST_value) - static_cast<qint64>(TestStOld));
  // A point is added only after more than 10 counts of movement: a frame at 1000 after one at 995
  // adds nothing.
  if (cbAinstallDraw->isChecked() && turned > 10) {
    const float angle = FoldAngle(EncoderPosition_unit);
    serSignal->addPoint(angle, static_cast<float>(EncoderAirGap),
                        EncoderPosition.WarnBit ? Colors::Orange : AirGapSignalColor);
    // A CRC error marker sits 20 below the top of the current y range, whatever its air gap.
    if (EncoderPosition.ErrCRC)
      serPointErrWarn->addPoint(angle, chartAinstall->yAxis->range().upper - 20, Colors::Magenta);
  }
  return true;
}

// The current reading becomes the new zero: with AirGapN at 30 and an air gap of 12, AirGapN
// becomes 18.
void TMainForm::lblNivUXairGapDblClick() { AirGapN = static_cast<float>(AirGapN - EncoderAirGap); }

void TMainForm::cbNivUXShowPersistentStatusClick() {
  const bool persistent = cbNivUXShowPersistentStatus->isChecked();
  btnNivUXClearPersistentStatus->setEnabled(persistent);
  // The persistent word of the 16-bit families lies in bank 0.
  if (persistent && EncoderConnected) WriteRegister(BankSelectRegister, 0);
}

void TMainForm::btnNivUXClearPersistentStatusClick() {
  // Every outcome other than Saved is reported as a communication error.
  if (SaveToNonVolatile(EncoderCommand::ClearPersistentStatus) == TSaveOutcome::Saved)
    ReportCommOk();
  else
    ReportCommError();
}

void TMainForm::cbLogErrorsNivuxStatusClick() { ShowLogMemo(cbLogErrorsNivuxStatus->isChecked()); }
