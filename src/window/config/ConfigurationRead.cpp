// The configuration read of pages 7 and 11: the encoder-side steps are
// ReadConfigurationRegisters; this shows the fields, the write-protect state, the
// bank checksum and the self-calibration parameters of page 9.

#include "logic/Colors.h"
#include "operations/config/ConfigurationOperations.h"
#include "window/Main.h"

#include <QLineEdit>

namespace {

// An unread field gives an empty text, so its edit shows blank rather than a stale or zero value.
QString ValueText(const std::optional<quint64> &value) { return value ? QString::number(*value) : QString(); }

const QString Unknown = QStringLiteral("...");

}  // namespace

// A click while another operation runs is ignored.
void TMainForm::btnNivUXconfigReadClick() {
  if (!OperationRunning()) ReadConfiguration();
}

// The values read are discarded; a caller that needs them, such as the write's read-back, uses
// ReadConfigurationInto.
bool TMainForm::ReadConfiguration() {
  TConfiguration config;
  return ReadConfigurationInto(config);
}

bool TMainForm::ReadConfigurationInto(TConfiguration &config) {
  // Everything is cleared before reading, so an unsupported family or a failed read leaves no
  // values from an earlier encoder on screen.
  EmptyConfigurationEdits();
  WriteProtectRead.reset();
  LastConfigurationRead = {};
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(EncoderFamily);
  if (!layout) {
    lblCkecksumConfig->setText(QStringLiteral("Configuration not supported for this encoder"));
    lblCkecksumConfig->setColor(Colors::buttonFace());
    return false;
  }

  ToggleCommLight();
  const auto showBankRead = [this](quint8 bank) {
    lblCkecksumConfig->setText(QStringLiteral("Reading Bank %1...").arg(bank));
    lblCkecksumConfig->setColor(Colors::buttonFace());
    // repaint() paints at once, so the bank text appears while the read blocks the event loop.
    lblCkecksumConfig->repaint();
  };
  const bool read = ReadConfigurationRegisters(*layout, EncoderSignature.KVT_FWverSVN, config, showBankRead);
  // Whatever was read is shown even when the read failed partway, and only then is the error
  // reported.
  ShowConfiguration(*layout, config);
  if (!read) {
    ReportCommError();
    return false;
  }

  ToggleCommLight();
  // Bank is dereferenced only on this path, after a successful read.
  lblCkecksumConfig->setText(ConfigChecksumText(*config.Bank));
  lblCkecksumConfig->setColor(ConfigChecksumOk(*config.Bank) ? Colors::LightGreen : Colors::LightRed);
  ReportCommOk();
  return true;
}

void TMainForm::ShowConfiguration(TConfigLayout layout, const TConfiguration &config) {
  const TConfigValues &fields = config.Fields;
  // Layout C has only the offset edit among these fields.
  if (layout == TConfigLayout::C) {
    edOC0_00->setText(ValueText(fields[ConfigOffset]));
  } else {
    edAC_Offset->setText(ValueText(fields[ConfigOffset]));
    edAC_PosFiltVal->setText(ValueText(fields[ConfigPosFilterValue]));
    edAC_PosFiltSpeed->setText(ValueText(fields[ConfigPosFilterSpeed]));
    edAC_VelFiltVal->setText(ValueText(fields[ConfigVelFilterValue]));
    edAC_VelFiltSpeed->setText(ValueText(fields[ConfigVelFilterSpeed]));
    // The arc edit and its caption are filled only when the arc was read; otherwise they keep
    // their cleared state.
    if (const std::optional<quint64> &arc = fields[ConfigMultiturnArc]) {
      edAC_MTarc->setText(ValueText(arc));
      lblAC_MTarc->setText(MultiturnArcText(quint8(*arc)));
    }
  }

  WriteProtectRead = fields[ConfigWriteProtect];
  LastConfigurationRead = fields;
  // The Dravo page shows the state of whichever layout was read last.
  if (const std::optional<quint64> &writeProtect = fields[ConfigWriteProtect]) {
    const QString text = WriteProtectText(quint8(*writeProtect));
    const QString caption = WriteProtectCaption(text);
    // For layout C only the Dravo edits are written; for the other layouts both pages are.
    if (layout != TConfigLayout::C) {
      edAC_WriteProtect->setText(text);
      lblAC_WriteProtect->setText(caption);
    }
    edOC0_2E->setText(text);
    lblOC0_2E->setText(caption);
  }

  // Which calibration parameters may be edited depends on the layout and the firmware version; the
  // values are shown even when their edit is disabled.
  const TConfigGates gates = ConfigGates(layout, EncoderSignature.KVT_FWverSVN);
  edACAL_arc->setEnabled(gates.CalibrationArc);
  edACAL_timeout->setEnabled(gates.CalibrationTimeout);
  edACAL_arc->setText(ValueText(config.CalibrationArc));
  edACAL_timeout->setText(ValueText(config.CalibrationTimeout));
}

// The write-protect edits too: a value not read from this encoder, nor typed for it,
// is never written.
void TMainForm::EmptyConfigurationEdits() {
  for (QLineEdit *edit :
       {edOC0_00, edAC_Offset, edAC_PosFiltVal, edAC_PosFiltSpeed, edAC_VelFiltVal, edAC_VelFiltSpeed,
        edAC_MTarc, edAC_WriteProtect, edACAL_arc, edACAL_timeout, edOC0_2E})
    edit->clear();
  for (TLabel *caption : {lblAC_MTarc, lblAC_WriteProtect, lblOC0_2E}) caption->setText(Unknown);
}

void TMainForm::ForgetConfiguration() {
  // Beyond what a read clears, this also resets the multiturn edits, the checksum label and both
  // zero statuses.
  EmptyConfigurationEdits();
  WriteProtectRead.reset();
  LastConfigurationRead = {};
  edAC_multiturn->clear();
  edOC_multiturn->clear();
  lblCkecksumConfig->setText(Unknown);
  lblCkecksumConfig->setColor(Colors::buttonFace());
  for (TLabel *status : {lblNivuxZeroStatus, lblDravoZeroStatus}) status->setText(Unknown);
}
