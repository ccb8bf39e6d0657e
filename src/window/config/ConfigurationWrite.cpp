// The configuration write of pages 7 and 11: every field's text is checked, and a
// write-protect value that locks the encoder confirmed, before the first register is
// written; the steps are WriteConfigurationTexts (check, write, save, restart, read
// back), and the read that follows is the write's result. Also the window's restart,
// which switches the supply through rgEncoderPower.

#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"
#include "operations/config/ConfigurationWriteOperations.h"
#include "window/Main.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>

namespace {

const QString LockQuestion = QStringLiteral(
    "Encoder Write Protect register contents is not 0xC6.\r\nThis operation will irreversibly lock the "
    "encoder!\r\nAre you sure?");

// The edits the layout's fields are typed in; the Dravo page has the offset and the
// write protect only.
TConfigTexts EditTexts(const TMainForm &form, TConfigLayout layout) {
  TConfigTexts texts;
  if (layout == TConfigLayout::C) {
    texts[ConfigOffset] = form.edOC0_00->text();
    texts[ConfigWriteProtect] = form.edOC0_2E->text();
    return texts;
  }
  texts[ConfigOffset] = form.edAC_Offset->text();
  texts[ConfigPosFilterValue] = form.edAC_PosFiltVal->text();
  texts[ConfigPosFilterSpeed] = form.edAC_PosFiltSpeed->text();
  texts[ConfigVelFilterValue] = form.edAC_VelFiltVal->text();
  texts[ConfigVelFilterSpeed] = form.edAC_VelFiltSpeed->text();
  texts[ConfigMultiturnArc] = form.edAC_MTarc->text();
  texts[ConfigWriteProtect] = form.edAC_WriteProtect->text();
  return texts;
}

}  // namespace

void TMainForm::btnNivUXconfigWriteClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TConfigLayout> layout = ServedLayout(QStringLiteral("Writing the configuration"));
  if (layout) WriteConfiguration(*layout);
}

bool TMainForm::ConfirmConfigurationWrite(TConfigLayout layout, const TConfigValues &values) {
  WarnIfWriteProtected(layout);
  return !ValuesLockEncoder(values) || AskUser(this, LockQuestion);
}

bool TMainForm::WriteConfiguration(TConfigLayout layout) {
  std::optional<TBusyCursor> busy;
  const TConfigWriteSteps steps{
      .Approve =
          [&](const TConfigValues &values, bool) {
            if (!ConfirmConfigurationWrite(layout, values)) return false;
            busy.emplace();
            return true;
          },
      .Restart = RestartSteps(),
      .ReadBack = [this](TConfiguration &config) { return ReadConfigurationInto(config); }};
  const TConfigWriteResult result = WriteConfigurationTexts(layout, EncoderSignature.KVT_FWverSVN,
                                                            EditTexts(*this, layout), SingleturnBits, steps);
  busy.reset();
  switch (result.End) {
    case TConfigWriteEnd::Done:
      return true;
    case TConfigWriteEnd::Refused:
      ShowUserMessage(this, result.Refusal);
      return false;
    case TConfigWriteEnd::WriteFailed:
      ReportCommError();
      return false;
    case TConfigWriteEnd::Differs: {
      QStringList fields;
      for (const TConfigField field : result.Differing) fields << ConfigFieldCaption(field);
      ShowUserMessage(this,
                      QStringLiteral("The configuration was written and saved, but the encoder does not "
                                     "hold what was written: %1.")
                          .arg(fields.join(QStringLiteral(", "))));
      return false;
    }
    case TConfigWriteEnd::NotApproved:
    case TConfigWriteEnd::ReadBackFailed:  // the read has reported it
      return false;
  }
  return false;
}

void TMainForm::WarnIfWriteProtected(TConfigLayout layout) {
  const QLineEdit *edit = layout == TConfigLayout::C ? edOC0_2E : edAC_WriteProtect;
  if (LocksEncoder(edit->text())) ShowUserMessage(this, QStringLiteral("Encoder is write protected."));
}

std::optional<TConfigLayout> TMainForm::ServedLayout(const QString &operation) {
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(EncoderFamily);
  if (layout && IsPageShown(tabDravoConfig) == (*layout == TConfigLayout::C)) return layout;
  TellNotSupported(this, operation);
  return std::nullopt;
}

TRestartSteps TMainForm::RestartSteps() {
  return {.Wait = WaitMs, .Supply = [this](bool on) { return SwitchSupplyControl(on); }};
}

void TMainForm::PowerCycleEncoder() { ::PowerCycleEncoder(RestartSteps().Supply); }
