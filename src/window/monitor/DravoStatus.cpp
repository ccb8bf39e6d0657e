#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"

namespace {

// The lamp panels in the order of DravoLamp and BbmLamp.
constexpr TPanel *TMainForm::*DravoLampPanels[DravoLampCount] = {
    &TMainForm::pnlOSignalLow, &TMainForm::pnlOSafety,      &TMainForm::pnlOError,
    &TMainForm::pnlOWarning,   &TMainForm::pnlOTemperature, &TMainForm::pnlOmultiturn,
    &TMainForm::pnlOSpeed,     &TMainForm::pnlOAngle,       &TMainForm::pnlOSignalHigh,
};

constexpr TPanel *TMainForm::*BbmLampPanels[BbmLampCount] = {
    &TMainForm::pnlObbmBAT_ERR,   &TMainForm::pnlObbmPOS_ERR, &TMainForm::pnlObbmCOMM_WNG,
    &TMainForm::pnlObbmSPEED_ERR, &TMainForm::pnlObbmBAT_WNG, &TMainForm::pnlObbmCOMM_ERR,
    &TMainForm::pnlObbmPOS_WNG,
};

// Reads one item of the status block into value; false when the read failed.
bool ReadItem(quint8 address, quint8 count, quint32 &value) {
  if (!ReadRegisters(address, count)) return false;
  value = BufferValue(0, count);
  return true;
}

}  // namespace

bool TMainForm::DravoStatusStep() {
  // A recording running meanwhile must not repeat stale NivUX values.
  pnlNivUXstatus->clear();
  pnlNivUXtemp->clear();

  quint32 status = 0, temperature = 0, velocity = 0, level = 0, bbm = 0;
  if (!ReadItem(0x4A, 2, status)) return false;
  pnlDravoStatus->setText(ToBinaryText(16, status));

  if (!ReadItem(0x4C, 2, temperature)) return false;
  pnlDravoTemp->setText(FormatNumber(static_cast<qint16>(temperature) / 10.0, 4, 1) + QStringLiteral(" °C"));

  if (!ReadItem(0x4E, 2, velocity)) return false;
  EncoderVelocity = static_cast<qint16>(velocity) / 10.0f;
  pnlDravoVelocity->setText(FormatNumber(EncoderVelocity, 4, 1) + QStringLiteral(" Hz"));

  if (!ReadItem(0x51, 2, level)) return false;
  EncoderSignalLevel = static_cast<qint32>(level);
  pnlDravoSignalLvl->setText(QString::number(EncoderSignalLevel));

  if (!ReadItem(0x53, 1, bbm)) return false;
  pnlDravoBBMstatus->setText(QString::number(bbm));

  // The bar stands on the bottom edge of its background and grows upwards.
  const double measure = DravoSignalMeasure(EncoderSignalLevel);
  const int height = DravoBarHeight(measure);
  const QRect background = shOBgSignal->geometry();
  shOSignalLevel->setGeometry(shOSignalLevel->x(), background.top() + background.height() - height,
                              shOSignalLevel->width(), height);

  EncoderAirGap = DravoAirGap(measure, TipMagnetaDravo);
  lblDravoAirGap->setText(DravoAirGapText(EncoderAirGap, TipMagnetaDravo));

  Encoder_Status_delay |= static_cast<quint16>(status);
  const auto statusColors = DravoStatusColors(Encoder_Status_delay);
  for (int i = 0; i < DravoLampCount; ++i) (this->*DravoLampPanels[i])->setColor(statusColors[i]);
  const auto bbmColors = BbmColors(static_cast<quint8>(bbm));
  for (int i = 0; i < BbmLampCount; ++i) (this->*BbmLampPanels[i])->setColor(bbmColors[i]);
  return true;
}
