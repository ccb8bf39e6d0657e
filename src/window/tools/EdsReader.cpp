// The "EDS" page's Read: the encoder-side steps are ReadEncoderDataSheet; this shows
// the two parts as they arrive and hands the frame lengths to the position page.

#include <QSpinBox>

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/tools/EdsDecoder.h"
#include "operations/tools/IdentificationOperations.h"
#include "window/Main.h"

namespace {

void ShowChecksum(TLabel *label, const TBiSS_bank &bank, bool ok) {
  label->setText(QStringLiteral("Checksum: ") + QString::number(bank[63]));
  label->setColor(ok ? Colors::LightGreen : Colors::LightRed);
}

}  // namespace

void TMainForm::btnReadEDSClick() {
  ReadEncoderDataSheet(Encoder, DataSheetCommonShown());
  ShowDataSheet();
}

TCommonPartArrived TMainForm::DataSheetCommonShown() {
  return [this](const TBiSS_bank &common) {
    lblEDS1->setText(EdsCommonText(common));
    lblEDS1->repaint();  // the profile read that follows takes a moment
    ShowChecksum(lblEDS1checksum, common, EdsCommonChecksumOk);
    seUserMemBankSel->setRange(UserBankStart, UserBankEnd);
    seUserMemBankSel->setValue(UserBankStart);
  };
}

void TMainForm::ShowDataSheet() {
  switch (Encoder.DataSheet) {
    case TDataSheetOutcome::NoDataSheet:
      return;
    case TDataSheetOutcome::Failed:
      return ReportCommError();
    case TDataSheetOutcome::ProfileNotBP3:
      lblEDS2->setText(QStringLiteral("BiSS Profile is not in PB3 format"));
      return;
    case TDataSheetOutcome::ProfileBankInvalid:
      lblEDS2->setText(QStringLiteral("Invalid page number for EDS BiSS Profile"));
      return;
    case TDataSheetOutcome::Complete:
      break;
  }

  lblEDS2->setText(EdsProfileText(Encoder.DataSheetBanks.Profile));
  ShowChecksum(lblEDS2checksum, Encoder.DataSheetBanks.Profile, EdsProfileChecksumOk);
  sePosMTlen->setValue(MultiturnBits);
  sePosSTlen->setValue(SingleturnBits);
  sePosMTlenChange();
  sePosSTlenChange();
  ReportCommOk();
}
