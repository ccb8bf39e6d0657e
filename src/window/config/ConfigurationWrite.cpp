// The configuration write of pages 7 and 11: every field's text is checked, and a
// write-protect value that locks the encoder confirmed, before the first register is
// written; the encoder-side steps are WriteConfigurationRegisters (write, save,
// restart), and the read that follows is the write's result. Also the window's
// restart, which switches the supply through rgEncoderPower.

#include "logic/config/ConfigFields.h"
#include "operations/config/ConfigurationOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>

namespace {

const QString WriteOperation = QStringLiteral("Writing the configuration");
const QString LockedText = QStringLiteral(
    "Encoder is write protected: its configuration is locked for good and cannot be changed. Nothing was "
    "sent.");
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
  const std::optional<TConfigLayout> layout = ServedLayout(WriteOperation);
  if (!layout) return;
  if (const std::optional<TConfigValues> values = PrepareConfigurationWrite(*layout))
    WriteConfiguration(*layout, *values);
}

std::optional<TConfigValues> TMainForm::PrepareConfigurationWrite(TConfigLayout layout) {
  const TConfigGates gates = ConfigGates(layout, EncoderSignature.KVT_FWverSVN);
  const TConfigInput input = ParseConfigurationTexts(layout, gates, EditTexts(*this, layout), SingleturnBits);
  if (!input.Error.isEmpty()) {
    ShowUserMessage(this, input.Error);
    return std::nullopt;
  }
  if (!ConfirmConfigurationWrite(input.Values)) return std::nullopt;
  return input.Values;
}

bool TMainForm::ConfirmConfigurationWrite(const TConfigValues &values) {
  // A locked encoder refuses every write; asking again would only lead to that.
  if (EncoderReadLocked()) {
    ShowUserMessage(this, LockedText);
    return false;
  }
  const std::optional<quint64> &writeProtect = values[ConfigWriteProtect];
  return !writeProtect || *writeProtect == WriteAllowed || AskUser(this, LockQuestion);
}

bool TMainForm::WriteConfiguration(TConfigLayout layout, const TConfigValues &values) {
  TRecordScope record(*this, TRecordOperation::ConfigurationWrite, RecordedConfiguration(values));
  if (!record.started()) return false;
  record.AddBefore(RecordedConfiguration(LastConfigurationRead));
  const TBusyCursor busy;
  TChangeReport report;
  const auto fail = [&](const QString &operation) {
    ShowChangeFailure(operation, report);
    record.Complete(TRecordOutcome::Failed, LastUserMessage());
    return false;
  };
  switch (
      WriteConfigurationRegisters(layout, EncoderSignature.KVT_FWverSVN, values, RestartSteps(), &report)) {
    case TChangeOutcome::Done:
      break;
    case TChangeOutcome::NothingChanged:
    case TChangeOutcome::Restarted:
      ReportCommError();
      return fail(WriteOperation);
    case TChangeOutcome::Unconfirmed: {
      // The read-back after the restart tells whether the save took effect; one that
      // shows other values shows the old ones the restart brought back.
      TConfiguration read;
      const bool readBack = ReadConfigurationInto(read);
      if (readBack && ConfigurationHolds(read, values)) {
        record.Complete(TRecordOutcome::Done, lblStatus->text(),
                        RecordedConfiguration(LastConfigurationRead));
        return true;
      }
      if (readBack) report.Left = TEncoderLeft::Restarted;
      return fail(WriteOperation);
    }
  }
  if (!ReadConfiguration()) {
    report.Reason = CommErrorText;
    return fail(QStringLiteral("Reading back the configuration written"));
  }
  record.Complete(TRecordOutcome::Done, lblStatus->text(), RecordedConfiguration(LastConfigurationRead));
  return true;
}

void TMainForm::ShowChangeFailure(const QString &operation, const TChangeReport &report,
                                  const QString &unconfirmed) {
  TWriteFailure failure{.Operation = operation,
                        .Reason = report.Reason,
                        .Written = report.Written,
                        .NotWritten = report.NotWritten,
                        .Left = report.Left,
                        .SavedData = QStringLiteral("saved configuration")};
  if (!unconfirmed.isEmpty()) failure.Unconfirmed = unconfirmed;
  ShowUserMessage(this, WriteFailureText(failure));
}

bool TMainForm::EncoderReadLocked() const { return WriteProtectRead && *WriteProtectRead != WriteAllowed; }

void TMainForm::WarnIfWriteProtected() {
  if (EncoderReadLocked()) ShowUserMessage(this, QStringLiteral("Encoder is write protected."));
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
