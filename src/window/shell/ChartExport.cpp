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
#include <QLayout>
#include <QVBoxLayout>

namespace {

const QString SaveFailedText = QStringLiteral("Shranjevanje slike ni bilo uspešno!");
const QString SavePngFailedText = QStringLiteral("Shranjevanje PNG slike ni bilo uspešno!");

// The dialog's file type, counted from 1 in the order of its filter.
int SelectedFilterIndex(const QFileDialog *dialog) {
  return int(dialog->nameFilters().indexOf(dialog->selectedNameFilter())) + 1;
}

// A label under the chart, in the chart's place in its page's layout, for the files the
// page saves: the chart and the label go together into that place.
TLabel *LabelUnderChart(QCustomPlot *chart, const char *name) {
  QWidget *page = chart->parentWidget();
  auto *column = new QWidget(page);
  auto *label = new TLabel({}, column);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  delete page->layout()->replaceWidget(chart, column);
  auto *layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(chart, 1);
  layout->addWidget(label);
  return label;
}

}  // namespace

void TMainForm::CreateChartExport() {
  lblAinstallFile = LabelUnderChart(chartAinstall, "lblAinstallFile");
  lblErrMapFile = LabelUnderChart(ChartErrMap, "lblErrMapFile");
  lblDebugFile = LabelUnderChart(ChartDebug, "lblDebugFile");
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
  TLabel *result = chart == chartAinstall ? lblAinstallFile
                   : chart == ChartErrMap ? lblErrMapFile
                                          : lblDebugFile;
  QFileDialog *dialog = SaveDialogSlika;
  dialog->setDefaultSuffix(ChartImageSuffix(SelectedFilterIndex(dialog)));
  // The last name again, in the folder the dialog opens in.
  if (!ChartImageName.isEmpty()) dialog->selectFile(ChartImageName);
  const QString chosen = AskFileToSave(dialog, QStringLiteral("Save chart image"));
  if (chosen.isEmpty()) return result->setText(NotSavedFileText({}, QStringLiteral("no file was chosen.")));
  const TChartImageTarget target = ChartImageTarget(chosen, SelectedFilterIndex(dialog));
  ChartImageName = QFileInfo(target.FileName).fileName();
  if (!MayReplaceInstead(this, chosen, target.FileName))
    return result->setText(NotSavedFileText(target.FileName, QStringLiteral("it exists and was kept.")));

  // Points that came since the chart was last drawn are in the picture too.
  chart->replot(QCustomPlot::rpImmediateRefresh);
  QString error;
  const QByteArray image = ChartImageBytes(chart, target.Format, &error);
  if (!image.isEmpty() && WriteFileWhole(target.FileName, image, &error))
    return result->setText(SavedFileText(target.FileName));
  result->setText(NotSavedFileText(target.FileName, error));
  // A PNG file has a message of its own first, with the reason.
  if (target.Format == TChartImageFormat::Png) {
    ShowUserMessage(this, SavePngFailedText + QChar('\n') + error);
    return ShowUserMessage(this, SaveFailedText);
  }
  ShowUserMessage(this, SaveFailedText + QChar('\n') + error);
}
