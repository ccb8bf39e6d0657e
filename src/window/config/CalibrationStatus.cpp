// The live status of the self-calibration on page 9, read by the main loop on every
// tick while the page is shown (ReadSelfCalibration): the status lamps, the progress
// bar and the results with the accuracy estimate; and the report the Copy button puts
// on the clipboard.

#include "logic/Colors.h"
#include "operations/config/SelfCalibrationOperations.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"

#include <QProgressBar>

namespace {

// The lamp panels in the order of SelfCalLamp.
constexpr TPanel *TMainForm::*SelfCalLampPanels[SelfCalLampCount] = {
    &TMainForm::pnlAselfCalFinished,        &TMainForm::pnlAselfCalSucessfull,
    &TMainForm::pnlAselfCalTimeout,         &TMainForm::pnlAselfCalOutOfRange,
    &TMainForm::pnlAselfCalParamOutOfRange, &TMainForm::pnlAselfCalNoCorrection,
    &TMainForm::pnlASelfCalUserErrMap,      &TMainForm::pnlASelfCalEncoderError,
    &TMainForm::pnlASelfCalNumericalErr,    &TMainForm::pnlASelfCalRadialDisp,
    &TMainForm::pnlASelfCalWriteErr,
};

}  // namespace

// Returns false only when the status read failed. A family without a status place shows a message,
// and a busy encoder leaves the page as it was; both count as success, so the caller treats
// neither as a link fault.
bool TMainForm::CalibrationStatusStep() {
  const std::optional<TSelfCalStatusPlace> place = SelfCalStatusPlace(EncoderFamily);
  if (!place) {
    lblAselfCalResult->setText(QStringLiteral("Self-calibration not supported for this encoder"));
    return true;
  }
  TSelfCalReading reading;
  switch (
      ReadSelfCalibration(*place, SelfCalHasResults(EncoderFamily, EncoderSignature.KVT_FWverSVN), reading)) {
    case TSelfCalReadOutcome::Busy:
      return true;
    case TSelfCalReadOutcome::Failed:
      return false;
    case TSelfCalReadOutcome::Read:
      break;
  }
  const TSelfCalStatus status = DecodeSelfCalStatus(EncoderFamily, reading.Raw);
  // Kept in the member because the lamps, the progress bar, the result text and the Copy report
  // all read it.
  SelfCalStatus = status.Status;
  ShowSelfCalStatus(status.Counter, reading.Results);
  return true;
}

void TMainForm::ShowSelfCalStatus(quint8 counter, const std::optional<TSelfCalResults> &results) {
  // A run counts as completed once the counter differs from the one taken at start. Started at 5,
  // a reading of 5 means not yet and 6 means done. Before any start SelfCalStarted is false, so
  // nothing counts as completed.
  const bool completed = SelfCalStarted && counter != SelfCalCounterStart;
  const TSelfCalLamps lamps =
      SelfCalStatusLamps(EncoderFamily, SelfCalStatus, completed, EncoderPosition.ErrBit);
  for (int lamp = 0; lamp < SelfCalLampCount; ++lamp)
    if (lamps[lamp]) (this->*SelfCalLampPanels[lamp])->setColor(LampColor(*lamps[lamp]));
  const bool full = completed && SelfCalStatusClear(EncoderFamily, SelfCalStatus);
  // The bar is full only for a completed run with a clear status; any other reading sets it to
  // zero.
  progBarCal->setValue(full ? progBarCal->maximum() : 0);
  lblAselfCalResult->setText(
      SelfCalResultText(counter, results, PremerKodeRinga, EncoderFamily, SelfCalStatus));
}

void TMainForm::btnCopySelfCalResultsClick() {
  TSelfCalReportSource source{.PartNumber = EncoderSignature.KVT_PartNumber,
                              .FirmwareVersion = EncoderSignature.KVT_FWverStr,
                              .Serial = EncoderSignature.KVT_Serial,
                              .Status = SelfCalStatus,
                              .Results = lblAselfCalResult->text()};
  for (int lamp = 0; lamp < SelfCalLampCount; ++lamp) {
    // Each lamp's colour and caption are taken as shown, so the timeout caption rewritten at start
    // appears in the report exactly as displayed.
    const TPanel *panel = this->*SelfCalLampPanels[lamp];
    source.Colors[lamp] = panel->color();
    source.Captions[lamp] = panel->text();
  }
  CopyToClipboard(SelfCalReportText(source));
}

void TMainForm::GreySelfCalLamps() {
  for (TPanel *TMainForm::*panel : SelfCalLampPanels) (this->*panel)->setColor(Colors::Grey);
}

void TMainForm::ForgetSelfCalibration() {
  SelfCalCounterStart = 0;
  SelfCalStarted = false;
  SelfCalStatus = 0;
  GreySelfCalLamps();
  // A start replaced this caption with its time limit and the bar's maximum with its own; both go
  // back to their resting values here.
  pnlAselfCalTimeout->setText(SelfCalLampCaption(SelfCalLamp::Timeout));
  lblAselfCalResult->setText(QStringLiteral("..."));
  progBarCal->setRange(0, 100);
  progBarCal->setValue(0);
}
