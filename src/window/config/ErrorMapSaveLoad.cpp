// The file tools of page 8: saving the map read from the encoder to a CSV file, loading
// such a file into the encoder, and filling the map with zeros. A file is checked as a
// whole before anything is written, and both writes ask first: they replace the
// encoder's map for good once saved.

#include "logic/Colors.h"
#include "logic/WholeFile.h"
#include "logic/config/ErrorMapFile.h"
#include "operations/config/ErrorMapOperations.h"
#include "window/Main.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/OperationScope.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <QDir>
#include <QFile>

namespace {

const QString LoadErrorsHeading =
    QStringLiteral("Errors were encountered during loading / writting error map:\r\n");

QString BanksText(const TErrorMapLayout &layout) {
  return QStringLiteral("banks %1 to %2").arg(layout.FirstBank).arg(layout.bank(layout.Banks - 1));
}

QString LoadQuestion(const TErrorMapLayout &layout, const QString &fileName, const QString &originWarning) {
  const QString warning = originWarning.isEmpty() ? QString() : originWarning + QStringLiteral("\r\n\r\n");
  return warning + QStringLiteral(
                       "Write the error map of %1 to %2 of the encoder and save it?\r\n"
                       "The encoder's present error map will be overwritten!\r\nAre you sure?")
                       .arg(QDir::toNativeSeparators(fileName), BanksText(layout));
}

QString ZeroQuestion(const TErrorMapLayout &layout) {
  return QStringLiteral(
             "Fill the encoder's error map (%1) with zeros and save it?\r\n"
             "The encoder's present error map will be lost!\r\nAre you sure?")
      .arg(BanksText(layout));
}

QString FileProblem(const QString &what, const QString &fileName, const QString &reason) {
  return QStringLiteral("%1 %2:\r\n%3").arg(what, QDir::toNativeSeparators(fileName), reason);
}

}  // namespace

void TMainForm::btnErrorMapSaveFileClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  if (!ReadEncoderSignature()) {
    ShowUserMessage(this, QStringLiteral("Error reading encoder signature!"));
    return;
  }
  // The file names the encoder as it answered just now.
  Encoder.Signature = EncoderSignature;
  TErrorMapRead read;
  bool checksumsOk = false;
  if (!ReadErrorMapToChart(read, checksumsOk) || !checksumsOk) {
    ShowUserMessage(this, QStringLiteral("Error reading Error Map from encoder!"));
    return;
  }
  const QString fileName = AskCsvFileToSave(SaveDialogTxt, QStringLiteral("Save Error Map data"));
  if (fileName.isEmpty()) return;

  const TBusyCursor busy;
  // A read that succeeded had a layout.
  const TErrorMapLayout layout = *ErrorMapLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverMinor);
  QString error;
  if (!WriteFileWhole(fileName, ErrorMapFileText(Encoder.Identity(), layout, read.Banks), &error))
    ShowUserMessage(this, FileProblem(QStringLiteral("Cannot write the file"), fileName, error));
}

void TMainForm::btnErroMapLoadFileClick() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TErrorMapLayout> layout =
      WritableErrorMapLayout(QStringLiteral("Loading an error map"));
  if (!layout) return;
  const QString fileName = AskFileToOpen(OpenDialogTxt, QStringLiteral("Load error map"));
  if (fileName.isEmpty()) return;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowUserMessage(this, FileProblem(QStringLiteral("Cannot read the file"), fileName, file.errorString()));
    return;
  }

  TErrorMapFileContent content;
  {
    const TBusyCursor busy;
    content = ParseErrorMapFile(ErrorMapFileLines(file.readAll()), layout->points(), [this](int line) {
      ShowErrorMapProgress(QStringLiteral("Loading Line %1").arg(line));
    });
  }
  if (!content.Errors.isEmpty()) {
    ShowUserMessage(this, LoadErrorsHeading + content.Errors);
    return;
  }
  if (!AskUser(this, LoadQuestion(*layout, fileName, ErrorMapOriginWarning(content, Encoder.Identity()))))
    return;

  const TBusyCursor busy;
  const TErrorMapLoadSteps steps{
      .Wait = WaitMs,
      .BankStarting =
          [this](quint8 bank) {
            ShowErrorMapProgress(QStringLiteral("Writing Bank %1").arg(bank));
            ToggleCommLight();
          },
      .Saving = [this] { ShowErrorMapProgress(QStringLiteral("Saving to non-volatile memory...")); }};
  const TErrorMapLoad load = LoadErrorMap(*layout, content.Bytes, steps);
  QString banks;
  for (const quint8 bank : load.WrittenBanks) banks += QStringLiteral("%1, ").arg(bank);
  if (load.Saved) {
    ShowErrorMapProgress(QStringLiteral("Write finished."));
    ReportCommOk();
    ShowUserMessage(this, QStringLiteral("Sucessfully written banks: ") + banks, QMessageBox::Information);
    return;
  }

  QString errors = load.Errors;
  if (load.Written) {
    // The new map runs from RAM only; the next power-up brings the stored one back.
    ShowErrorMapProgress(QStringLiteral("Error map written but NOT saved!"));
    lblErrMapChecksum->setColor(Colors::LightRed);
    errors += QStringLiteral("Banks %1written but NOT saved to non-volatile memory.\r\n").arg(banks);
  }
  ReportCommError();
  ShowUserMessage(this, LoadErrorsHeading + errors);
}

void TMainForm::btn1Click() {
  const TOperationScope operation(*this);
  if (!operation.started()) return;
  const std::optional<TErrorMapLayout> layout =
      WritableErrorMapLayout(QStringLiteral("Filling the error map with zeros"));
  if (!layout || !AskUser(this, ZeroQuestion(*layout))) return;

  const TBusyCursor busy;
  const bool zeroed = ZeroErrorMap(*layout, [this](quint8 bank) {
    ShowErrorMapProgress(QStringLiteral("Writing Bank %1").arg(bank));
    ToggleCommLight();
  });
  if (!zeroed) return ReportCommError();
  ShowErrorMapProgress(QStringLiteral("Write finished."));
  ReportCommOk();
}

// Only the 8-bit map of family 2 takes a map from a file or zeros: its bytes are what a
// file's values stand for, and a 16-bit map would take them as halves of its values.
std::optional<TErrorMapLayout> TMainForm::WritableErrorMapLayout(const QString &operation) {
  const std::optional<TErrorMapLayout> layout =
      ErrorMapLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverMinor);
  if (layout && layout->eightBit()) return layout;
  TellNotSupported(this, operation);
  return std::nullopt;
}
