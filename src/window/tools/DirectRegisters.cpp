// The "Direct registers" page: reads the standard registers 0x40-0x7F, identifies
// a maker's encoder and derives from it what the other pages work with (which pages
// are shown, scaling and unit, clock, code ring, air-gap coefficients, firmware
// gates). Also the hand-written key and command registers, and the encoder as the
// CSV files name it.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/tools/EncoderData.h"
#include "operations/tools/IdentificationOperations.h"
#include "window/Main.h"
#include "window/shell/UserMessage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr quint16 ZtDenominator = 10000;

}  // namespace

void TMainForm::btnReadDirectClick() { ReadDirectRegisters(); }

bool TMainForm::ReadDirectRegisters() {
  ToggleCommLight();
  return ShowIdentity(ReadEncoderIdentity(Encoder));
}

bool TMainForm::ShowIdentity(TIdentityRead read) {
  // The same encoder identified again (a lost reply made the loop look for it) keeps
  // what the pages hold and show; any other, or one not identified, may be another
  // one: nothing read from the last may be written to it.
  const bool same = read == TIdentityRead::Identified && Encoder.SameEncoderAs(LastIdentified);
  if (!same) ForgetConfiguration();
  for (TPanel *panel : {pnl0x40, pnl0x41, pnl0x42, pnl0x44, pnl0x78, pnl0x7E, pnlKvtIdent, pnlKvtSerial,
                        pnlKvtExtSerial, pnlEncoderFWrev})
    panel->clear();
  if (read == TIdentityRead::Failed) return FailDirectRead();
  ShowStandardRegisters();
  if (read == TIdentityRead::SignatureFailed) return FailDirectRead();
  // A foreign encoder keeps the pages and derived values of the last one.
  if (read == TIdentityRead::Identified) {
    ShowMakersEncoder(!same);
    LastIdentified = Encoder;
  }

  if (IsNivUXFamily(EncoderFamily)) CheckFirmware();
  if (EncoderFamily == FamilyDeviceId) {
    sePosMTlen->setValue(MultiturnBits);
    sePosSTlen->setValue(SingleturnBits);
  }
  ReportCommOk();
  return true;
}

void TMainForm::ShowStandardRegisters() {
  const TStandardRegisterTexts texts = StandardRegisterTexts(Encoder.StandardRegisters);
  pnl0x40->setText(texts.BankSelect);
  pnl0x41->setText(texts.EdsBank);
  pnl0x42->setText(texts.ProfileId);
  pnl0x43->setText(texts.ScdLength);
  lbl0x42->setText(texts.ProfileName);
  lbl0x43->setText(texts.ScdLengthText);
  pnl0x44->setText(texts.SerialNumber);
  pnl0x78->setText(texts.DeviceId);
  pnl0x7E->setText(texts.ManufacturerId);
  lblManufIDTxt->setText(texts.Manufacturer);
}

void TMainForm::ShowMakersEncoder(bool newEncoder) {
  const TEncoderSignature &signature = Encoder.Signature;
  pnlKvtSerial->setText(signature.KVT_Serial);
  pnlKvtIdent->setText(signature.KVT_PartNumber);
  pnlKvtExtSerial->setText(signature.KVT_ExtendedSerial);

  EncDolzinaKode = Encoder.Derived.CodeLength;
  PremerKodeRinga = Encoder.Derived.RingDiameter;
  AirGapK = Encoder.Derived.AirGap.K;
  AirGapN = Encoder.Derived.AirGap.N;
  if (Encoder.ClockMhz) EncClockMhz = *Encoder.ClockMhz;

  // The pages the user revealed, the page shown and the units stay with the encoder.
  if (newEncoder) ShowFamilyPages();

  pnlEncoderFWrev->setText(signature.KVT_FWverStr);
  const QString identification =
      IdentificationText(signature.SerialNumber, signature.KVT_SerialDecoded, signature.KVT_FWverStr);
  lblNivUXSerial->setText(identification);
  lblDravoSerial->setText(identification);
}

void TMainForm::ShowFamilyPages() {
  // Hiding the shown page makes the page control select another one; the page the
  // user watches stays when the encoder still has it.
  QWidget *const shown = Page->currentWidget();
  HideEncoderPages();
  if (EncoderSignature.EDS_Common_bank_num != NoBank) SetPageVisible(TabEDS, true);

  const auto showPages = [this](std::initializer_list<QWidget *> pages) {
    for (QWidget *page : pages) SetPageVisible(page, true);
  };
  const auto useDegrees = [this] {
    seNominator->setValue(360);
    seDenominator->setValue(1);
    sePosMTlenChange();
    sePosSTlenChange();
    edUnit->setText(QStringLiteral("deg"));
  };

  if (IsNivUXFamily(EncoderFamily)) {
    showPages({TabNivUXStatus, TabNivUXConfig, tabCalibration});
    useDegrees();
  }
  TipMagnetaDravo.clear();
  if (EncoderFamily == FamilyDravo) {
    showPages({tabCalibration, tabDravoConfig, tabDravoStatus});
    TipMagnetaDravo = DravoMagnetType(EncoderSignature.KVT_PartNumber);
    useDegrees();
  }
  if (EncoderFamily == FamilyZT) {
    showPages({TabNivUXStatus, TabNivUXConfig});
    seNominator->setValue(ZtScaleNominator(EncoderSignature.KVT_PartNumber));
    seDenominator->setValue(ZtDenominator);
    edUnit->setText(QStringLiteral("mm"));
  }
  if (Page->isTabVisible(Page->indexOf(shown))) SelectPage(shown);
}

void TMainForm::CheckFirmware() {
  const TEncoderSignature &signature = EncoderSignature;
  if (!IsFirmwareSupported(signature.KVT_FWverMajor, signature.KVT_FWverMinor, signature.KVT_FWverComm))
    ShowUserMessage(this, UnsupportedFirmwareMessage(signature.KVT_FWverStr));

  const TFirmwareGates gates = FirmwareGates(EncoderFamily, signature);
  edAC_WriteProtect->setEnabled(gates.WriteProtect);
  lbl_edAC_2E->setEnabled(gates.WriteProtect);
  lblAC_WriteProtect->setVisible(gates.WriteProtect);
  edAC_MTarc->setEnabled(gates.MultiturnArc);
  lbl_edAC_18->setEnabled(gates.MultiturnArc);
  lblAC_MTarc->setEnabled(gates.MultiturnArc);
  // Layout B has no velocity filter speed register: nothing typed there would be written.
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(EncoderFamily);
  const bool velocitySpeed = layout && ConfigFieldSpan(*layout, ConfigVelFilterSpeed);
  edAC_VelFiltSpeed->setEnabled(velocitySpeed);
  Label20->setEnabled(velocitySpeed);
  cbNivUXShowPersistentStatus->setEnabled(gates.PersistentStatus);
  pnlKvtExtSerial->setEnabled(gates.ExtendedSerial);
  lblEncoderExtSerial->setEnabled(gates.ExtendedSerial);
}

bool TMainForm::FailDirectRead() {
  ReportCommError();
  // A port that is gone is searched for again.
  if (EncoderPosition.ErrComm < TransactTimeout) initTimer->start();
  return false;
}

void TMainForm::btn0x48wrClick() { WriteRegisterFromEdit(ed0x48, 0x48); }

void TMainForm::btn0x49wrClick() { WriteRegisterFromEdit(ed0x49, 0x49); }

void TMainForm::WriteRegisterFromEdit(const QLineEdit *edit, quint8 address) {
  const std::optional<quint8> value = ParseRegisterByte(edit->text());
  if (!value) {
    ShowUserMessage(this, QStringLiteral("\"%1\" is not a register value. Enter a number from 0 to 255 "
                                         "(decimal, or hexadecimal after 0x); nothing was written.")
                              .arg(edit->text().trimmed()));
    return;
  }
  // Only the text changes: the status colour and the encoder's state stay as they were.
  const QString result =
      WriteRegister(address, *value) ? QStringLiteral("Write OK\r\n") : QStringLiteral("Error\r\n");
  ShowStatusText(result + CommErrorText);
}
