// Chart images: a double-click on the air-gap, error-map or debug chart saves it as a
// picture file, in the format its name's extension or the chosen file type says.

#include "logic/WholeFile.h"
#include "window/Main.h"
#include "window/shell/ChartImage.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/Orodja.h"
#include "window/shell/UserMessage.h"

#include <qcustomplot.h>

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
  // The dialog adds the chosen type's extension to a name typed without one, so its
  // overwrite question covers the file written.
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
  const QString chosen = AskFileToSave(dialog, QStringLiteral("Save chart image"));
  if (chosen.isEmpty()) return;
  const TChartImageTarget target = ChartImageTarget(chosen, SelectedFilterIndex(dialog));
  ChartImageName = QFileInfo(target.FileName).fileName();
  if (!MayReplaceInstead(this, chosen, target.FileName)) return;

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
