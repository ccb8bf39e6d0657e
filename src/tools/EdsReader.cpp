/*
 * Reads the encoder's EDS banks: the common bank, whose number comes from the signature, then the
 * profile bank it names. Each bank's text and checksum are shown, and the window keeps the profile
 * bank, data length, user bank range and position bit lengths. These fields are cleared first, so
 * each early return leaves them reset.
 */
#include <QSpinBox>

#include "app/Colors.h"
#include "app/Main.h"
#include "link/U380_BiSS_bidirectional.h"
#include "tools/EdsDecoder.h"

namespace {

// Selects bank and reads its 64 registers into bank.
bool ReadBank(quint16 number, TBiSS_bank &bank) {
  // Writes bank select register 0x40, then reads registers 0-63; any failure gives false.
  if (!WriteRegister(0x40, static_cast<quint8>(number)) || !ReadRegisters(0x00, 64)) return false;
  bank = RegisterBuffer;
  return true;
}

void ShowChecksum(TLabel *label, const TBiSS_bank &bank, bool ok) {
  // Byte 63 is shown as the checksum; its colour shows the check.
  label->setText(QStringLiteral("Checksum: ") + QString::number(bank[63]));
  label->setColor(ok ? Colors::LightGreen : Colors::LightRed);
}

}  // namespace

void TMainForm::btnReadEDSClick() {
  EdsProfileBank = NoBank;
  UserBankStart = NoBank;
  UserBankEnd = NoBank;
  EdsDataLength = 0;
  EdsCommonChecksumOk = false;
  MultiturnBits = 0;
  SingleturnBits = 0;
  EdsProfileChecksumOk = false;

  const quint16 commonBank = EncoderSignature.EDS_Common_bank_num;
  if (commonBank == NoBank) return;

  TBiSS_bank common{};
  if (!ReadBank(commonBank, common)) return ReportCommError();
  lblEDS1->setText(EdsCommonText(common));
  lblEDS1->repaint();  // the profile read that follows takes a moment
  EdsCommonChecksumOk = EdsChecksumOk(common);
  ShowChecksum(lblEDS1checksum, common, EdsCommonChecksumOk);

  // The common bank's bytes 20, 21, 2 and 3 give the profile bank, data length and user bank
  // range.
  EdsProfileBank = common[20];
  EdsDataLength = common[21];
  UserBankStart = common[2];
  UserBankEnd = common[3];
  // Limits the user-memory bank choice to that range.
  seUserMemBankSel->setRange(UserBankStart, UserBankEnd);
  seUserMemBankSel->setValue(UserBankStart);

  // The profile is read only when the 0x42 text contains "BP3" and the profile bank passes the
  // check.
  if (!lbl0x42->text().contains(QLatin1String("BP3"))) {
    lblEDS2->setText(QStringLiteral("BiSS Profile is not in PB3 format"));
    return;
  }
  if (!EdsProfileBankValid(EdsProfileBank, commonBank)) {
    lblEDS2->setText(QStringLiteral("Invalid page number for EDS BiSS Profile"));
    return;
  }

  TBiSS_bank profile{};
  if (!ReadBank(EdsProfileBank, profile)) return ReportCommError();
  lblEDS2->setText(EdsProfileText(profile));
  EdsProfileChecksumOk = EdsChecksumOk(profile);
  ShowChecksum(lblEDS2checksum, profile, EdsProfileChecksumOk);

  MultiturnBits = profile[10];
  SingleturnBits = EdsSingleturnBits(profile);
  // The change handlers are called directly, so they run even when setValue left a value as it
  // was.
  sePosMTlen->setValue(MultiturnBits);
  sePosSTlen->setValue(SingleturnBits);
  sePosMTlenChange();
  sePosSTlenChange();
  // Reported only after both banks were read.
  ReportCommOk();
}
