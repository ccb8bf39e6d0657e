// The zero preset of pages 7 and 11: the encoder's present position becomes its new
// zero (PresetZero). This shows its reads, asks before the write as the configuration
// write does, and reports where it ended. A failure part way names the steps that took
// effect and whether the encoder holds the new zero. The offset edits show only what
// the encoder was read to hold, never a zero it was not given.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/WriteFailure.h"
#include "logic/config/ZeroPreset.h"
#include "operations/config/ZeroPresetOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QLineEdit>

namespace {

const QString CounterStep = QStringLiteral("the multiturn counter preset to 0");

// The message of a preset that failed after it began to write: the steps carried out
// and not, and the zero the encoder holds.
QString PresetFailureText(const TZeroPresetResult &result) {
  const QString zero = QStringLiteral("the new zero position %1").arg(result.Positions->NewZero);
  TWriteFailure failure{.Operation = QStringLiteral("The zero preset"),
                        .Reason = result.Reason,
                        .Written = {},
                        .NotWritten = {},
                        .Left = TEncoderLeft::Saved,
                        .SavedData = QStringLiteral("saved configuration with its old zero")};
  if (result.CounterPreset) failure.Written << CounterStep;
  const TEncoderLeft restartLeft = !result.Restarted   ? TEncoderLeft::Unchanged
                                   : *result.Restarted ? TEncoderLeft::Restarted
                                                       : TEncoderLeft::NotRestarted;
  QString holds;
  switch (result.End) {
    case TZeroPresetEnd::MultiturnPresetFailed:
      failure.NotWritten << CounterStep << zero;
      failure.Left = restartLeft;
      break;
    case TZeroPresetEnd::WriteFailed:
      if (result.HoldsNewZero.value_or(false)) {
        failure.Written << zero + QStringLiteral(" (saved: the save's reply was lost)");
      } else {
        failure.NotWritten << zero;
        failure.Left = restartLeft;
      }
      if (!result.HoldsNewZero)
        holds = QStringLiteral(
            "\r\nThe encoder may hold the new zero: its configuration could not be read. Read the "
            "configuration to see.");
      break;
    case TZeroPresetEnd::ReadBackFailed:
      failure.Written << zero;
      failure.NotWritten << QStringLiteral("the read of the configuration after the restart");
      if (result.CounterPreset) failure.NotWritten << CounterStep + QStringLiteral(" after the restart");
      break;
    case TZeroPresetEnd::SecondMultiturnPresetFailed:
      failure.Written << zero;
      failure.NotWritten << CounterStep + QStringLiteral(" after the restart");
      break;
    default:
      break;
  }
  return WriteFailureText(failure) + holds;
}

}  // namespace

void TMainForm::btnNivuxSetZeroClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  ShowZeroStatus(QStringLiteral("..."));
  const std::optional<TConfigLayout> layout = ServedLayout(QStringLiteral("The zero preset"));
  if (!layout) return;
  TRecordScope record(*this, TRecordOperation::ZeroPreset);
  if (!record.started()) return ShowZeroStatus(QString());

  QString positions;
  std::optional<TBusyCursor> busy;
  const TZeroPresetSteps steps{
      .ReadDataSheet = [this] { btnReadEDSClick(); },
      .ReadConfiguration = [this](TConfiguration &config) { return ReadConfigurationInto(config); },
      .PositionsKnown =
          [&](const TZeroPositions &known) {
            positions = ZeroPositionsText(known.OldOffset, known.Position);
            ShowZeroStatus(positions);
            record.AddBefore({{QStringLiteral("offset"), qulonglong(known.OldOffset)},
                              {QStringLiteral("position"), qulonglong(known.Position)}});
          },
      .ApproveWrite =
          [&](const TConfigValues &values) {
            if (!ConfirmConfigurationWrite(values)) return false;
            busy.emplace();
            return true;
          },
      .Restart = RestartSteps()};
  const TZeroPresetResult result = PresetZero(Encoder, *layout, steps);
  busy.reset();
  // The configuration reads after the write filled the offset edits with what the
  // encoder holds; the counter edits show 0 once the counter was preset to it.
  if (result.CounterPreset) {
    edAC_multiturn->setText(QStringLiteral("0"));
    edOC_multiturn->setText(QStringLiteral("0"));
  }

  // The offset the encoder holds afterwards, when known.
  QVariantMap after;
  if (result.Positions && result.HoldsNewZero)
    after.insert(QStringLiteral("offset"),
                 qulonglong(*result.HoldsNewZero ? result.Positions->NewZero : result.Positions->OldOffset));
  if (result.CounterPreset) after.insert(QStringLiteral("multiturn"), 0);

  const QString unable = QStringLiteral("Unable to set zero position. Errors encountered: ");
  const QString stopped = positions + QStringLiteral("Zero preset stopped: nothing was preset.");
  switch (result.End) {
    case TZeroPresetEnd::Done: {
      if (MultiturnBits > 0) ReportCommOk();
      const QString done = positions + NewZeroText(result.Positions->NewZero);
      record.Complete(TRecordOutcome::Done, done, after);
      return ShowZeroStatus(done);
    }
    case TZeroPresetEnd::UnfitFrame:
      record.Complete(TRecordOutcome::Refused, unable + result.FrameErrors);
      return StopZeroPreset(unable + result.FrameErrors);
    case TZeroPresetEnd::ReadFailed:
      record.Complete(TRecordOutcome::Failed, unable + CommErrorText);
      return StopZeroPreset(unable + CommErrorText);
    case TZeroPresetEnd::ValuesRefused:
      record.Complete(TRecordOutcome::Refused, result.Refusal);
      ShowUserMessage(this, result.Refusal);
      return ShowZeroStatus(stopped);
    case TZeroPresetEnd::NotApproved:
      record.Complete(TRecordOutcome::Cancelled, stopped);
      return ShowZeroStatus(stopped);
    case TZeroPresetEnd::MultiturnPresetFailed:
    case TZeroPresetEnd::WriteFailed:
    case TZeroPresetEnd::ReadBackFailed:
    case TZeroPresetEnd::SecondMultiturnPresetFailed: {
      ReportCommError();
      const QString failure = PresetFailureText(result);
      record.Complete(TRecordOutcome::Failed, failure, after);
      return StopZeroPreset(failure);
    }
  }
}

void TMainForm::ShowZeroStatus(const QString &text) {
  for (TLabel *status : {lblNivuxZeroStatus, lblDravoZeroStatus}) {
    status->setText(text);
    status->repaint();
  }
}

void TMainForm::StopZeroPreset(const QString &reason) {
  const QString shown = lblNivuxZeroStatus->text();
  ShowZeroStatus((shown == QLatin1String("...") ? QString() : shown) + reason);
  ShowUserMessage(this, reason);
}
