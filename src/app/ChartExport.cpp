// Chart images: a double-click on the air-gap, error-map or debug chart saves it as a
// picture file, in the format its name's extension or the chosen file type says.

#include "app/ChartImage.h"
#include "app/Main.h"
#include "app/Orodja.h"
#include "app/UserMessage.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString SaveFailedText = QStringLiteral("Shranjevanje slike ni bilo uspešno!");

// The dialog's file type, counted from 1 in the order of its filter.
int SelectedFilterIndex(const QFileDialog *dialog) {
  return int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())) + 1;
}

}  // namespace

void TMainForm::CreateChartExport() {
  connect(chartAinstall, &QCustomPlot::mouseDoubleClick, this, &TMainForm::chartAinstallDblClick);
  connect(ChartErrMap, &QCustomPlot::mouseDoubleClick, this, &TMainForm::ChartErrMapDblClick);
  connect(ChartDebug, &QCustomPlot::mouseDoubleClick, this, &TMainForm::ChartDebugDblClick);
  // The overwrite question is asked for the name the image is saved under, which may
  // differ from the one the dialog returns (another extension); the dialog's own
  // question would cover the wrong file.
  SaveDialogSlika->setOption(QFileDialog::DontConfirmOverwrite);
  // The dialog adds the chosen type's extension to a name typed without one.
  connect(SaveDialogSlika, &QFileDialog::filterSelected, SaveDialogSlika, [this] {
    SaveDialogSlika->setDefaultSuffix(ChartImageSuffix(SelectedFilterIndex(SaveDialogSlika)));
  });
}

void TMainForm::chartAinstallDblClick() { SaveChartImage(chartAinstall); }

void TMainForm::ChartErrMapDblClick() { SaveChartImage(ChartErrMap); }

void TMainForm::ChartDebugDblClick() { SaveChartImage(ChartDebug); }

void TMainForm::SaveChartImage(QCustomPlot *chart) {
  QFileDialog *dialog = SaveDialogSlika;
  dialog->setDefaultSuffix(ChartImageSuffix(SelectedFilterIndex(dialog)));
  // The last name again, in the folder the dialog opens in.
  if (!ChartImageName.isEmpty()) dialog->selectFile(ChartImageName);
  QApplication::beep();
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;

  const TChartImageTarget target =
      ChartImageTarget(dialog->selectedFiles().first(), SelectedFilterIndex(dialog));
  ChartImageName = QFileInfo(target.FileName).fileName();
  if (QFileInfo::exists(target.FileName) &&
      !AskUser(this, QStringLiteral("%1 already exists.\nDo you want to replace it?")
                         .arg(QDir::toNativeSeparators(target.FileName))))
    return;

  // Points that came since the chart was last drawn are in the picture too.
  chart->replot(QCustomPlot::rpImmediateRefresh);
  if (target.Format == TChartImageFormat::Png) {
    // That routine tells its reason first.
    if (!SaveControlAsPng(chart, target.FileName)) ShowUserMessage(this, SaveFailedText);
    return;
  }
  QString error;
  const QByteArray image = ChartImageBytes(chart, target.Format, &error);
  if (!image.isEmpty() && WriteFileWhole(target.FileName, image, &error)) return;
  ShowUserMessage(this, SaveFailedText + QChar('\n') + error);
}
