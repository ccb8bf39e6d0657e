/*
 * Runs one status step of the Dravo page: it reads the encoder's status record, shows its raw
 * values, sets the shared EncoderVelocity, EncoderSignalLevel and EncoderAirGap, and resizes the
 * signal-level bar. It also colours two lamp groups through tables of member pointers, whose order
 * must match the lamp order that DravoStatusLamps and BbmLamps return. The main loop calls the
 * step on each tick while the page is shown, and a false return sends that tick down the error
 * path. Status bits are ORed into Encoder_Status_delay, so a lamp, once lit, stays lit until
 * FinishLoopTick clears the latch every 20 ticks.
 */
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/monitor/AirGap.h"
#include "logic/monitor/StatusBits.h"
#include "operations/monitor/StatusOperations.h"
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

}  // namespace

bool TMainForm::DravoStatusStep() {
  // A recording running meanwhile must not repeat stale NivUX values.
  pnlNivUXstatus->clear();
  pnlNivUXtemp->clear();

  TDravoStatusRead read;
  // A failed read returns before any Dravo value changes, so the panels keep their last text.
  if (!ReadDravoStatus(read)) return false;
  pnlDravoStatus->setText(ToBinaryText(16, read.Status));
  // Temperature and velocity arrive in tenths: 253 is shown as 25.3 °C.
  pnlDravoTemp->setText(FormatNumber(read.TemperatureTenths / 10.0, 4, 1) + QStringLiteral(" °C"));
  EncoderVelocity = read.VelocityTenths / 10.0f;
  pnlDravoVelocity->setText(FormatNumber(EncoderVelocity, 4, 1) + QStringLiteral(" Hz"));
  EncoderSignalLevel = read.SignalLevel;
  pnlDravoSignalLvl->setText(QString::number(EncoderSignalLevel));
  pnlDravoBBMstatus->setText(QString::number(read.Bbm));

  // The bar stands on the bottom edge of its background and grows upwards.
  const double measure = DravoSignalMeasure(EncoderSignalLevel);
  // The bar's top is the background's bottom minus the height: a background at top 0 with height
  // 141 and a bar 40 high puts the bar at y 101.
  const int height = DravoBarHeight(measure);
  const QRect background = shOBgSignal->geometry();
  shOSignalLevel->setGeometry(shOSignalLevel->x(), background.top() + background.height() - height,
                              shOSignalLevel->width(), height);

  // The air gap comes from the same measure as the bar, together with the magnet type.
  EncoderAirGap = DravoAirGap(measure, TipMagnetaDravo);
  lblDravoAirGap->setText(DravoAirGapText(EncoderAirGap, TipMagnetaDravo));

  Encoder_Status_delay |= read.Status;
  const auto statusLamps = DravoStatusLamps(Encoder_Status_delay);
  // Lamp i of the decoded list colours the panel in slot i of the table.
  for (int i = 0; i < DravoLampCount; ++i) (this->*DravoLampPanels[i])->setColor(LampColor(statusLamps[i]));
  const auto bbmLamps = BbmLamps(read.Bbm);
  for (int i = 0; i < BbmLampCount; ++i) (this->*BbmLampPanels[i])->setColor(LampColor(bbmLamps[i]));
  return true;
}
