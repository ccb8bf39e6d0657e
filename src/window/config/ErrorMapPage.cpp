// Page 8, "Error Map": the chart of the encoder's error map and its read, which the
// save to a file also runs. The encoder-side steps are ReadErrorMap; this charts the
// values and reports the checksums. The file tools are in ErrorMapSaveLoad.cpp.

#include "logic/Colors.h"
#include "operations/config/ErrorMapOperations.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/PageParts.h"

#include <qcustomplot.h>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

using namespace PageParts;

namespace {

// Colour of the error-map curve, handed to the chart series below.
const QColor MapColor{0x00, 0xC1, 0x61};
// Room above and below the curve, in correction units.
constexpr double ValueMargin = 10;

}  // namespace

void TMainForm::CreateTabNivUXErrorMap() {
  QWidget *page = TabNivUXErrorMap;

  // Focusable controls in tab order.
  CREATE(ChartErrMap, page);
  CREATE(btnNivUXErrMapRead, "Read", page);
  CREATE(btnErrorMapSaveFile, "Save to file", page);
  CREATE(btnErroMapLoadFile, "Load from file", page);
  CREATE(btn1, "na nulo", page);

  CREATE(lblErrMapChecksum, "...", page);
  CREATE(lblErrMapChecksum2, "...", page);

  ChartErrMap->setBackground(Qt::white);
  ChartErrMap->legend->setVisible(false);
  ChartErrMap->xAxis->setLabel("Position");
  ChartErrMap->yAxis->setLabel("Correction");
  ChartErrMap->xAxis2->setVisible(false);
  ChartErrMap->yAxis2->grid()->setVisible(false);
  // Room below it for the buttons and the nine lines of the checksum report.
  ChartErrMap->setMinimumSize(750, 340);
  // Kept in SeriesErrMapZelen so that each read and ForgetErrorMap can clear and refill the same
  // series.
  SeriesErrMapZelen =
      new TChartSeries(ChartErrMap, TChartSeries::Style::ColoredLine, MapColor, QCPScatterStyle::ssSquare, 1);

  for (QPushButton *button : {btnNivUXErrMapRead, btnErrorMapSaveFile, btnErroMapLoadFile, btn1})
    styleButton(button);
  // The load and zero buttons start withdrawn. Only OfferErrorMapWrites(true), called after a full
  // read of an eight-bit map, brings them back.
  btnErroMapLoadFile->setEnabled(false);
  btn1->setVisible(false);
  for (TLabel *label : {lblErrMapChecksum, lblErrMapChecksum2}) {
    styleOpaqueLabel(label);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(240);
  }

  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {btnNivUXErrMapRead, btnErrorMapSaveFile, btnErroMapLoadFile, btn1})
    buttons->addWidget(button);
  buttons->addStretch(1);

  auto *grid = new QGridLayout(page);
  grid->addWidget(ChartErrMap, 0, 0, 1, 2);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->addWidget(lblErrMapChecksum, 2, 0);
  grid->addWidget(lblErrMapChecksum2, 2, 1);
  pinTopLeft(grid);

  connect(btnNivUXErrMapRead, &QPushButton::clicked, this, &TMainForm::btnNivUXErrMapReadClick);
  connect(btnErrorMapSaveFile, &QPushButton::clicked, this, &TMainForm::btnErrorMapSaveFileClick);
  connect(btnErroMapLoadFile, &QPushButton::clicked, this, &TMainForm::btnErroMapLoadFileClick);
  connect(btn1, &QPushButton::clicked, this, &TMainForm::btn1Click);
}

// Returns at once while another operation runs. The read's data and checksum flag are dropped
// here, so the user sees them only on the chart and the labels.
void TMainForm::btnNivUXErrMapReadClick() {
  if (OperationRunning()) return;
  TErrorMapRead read;
  bool checksumsOk = false;
  ReadErrorMapToChart(read, checksumsOk);
}

// Returns true only when a layout exists and every bank was read. checksumsOk is written only on
// that path, so callers set it to false first. A partial read is still charted before the error is
// reported.
bool TMainForm::ReadErrorMapToChart(TErrorMapRead &read, bool &checksumsOk) {
  // Clears the previous result and withdraws the write tools first, so a read that fails leaves no
  // stale chart, checksum colour or offer behind.
  lblErrMapChecksum->setColor(Colors::buttonFace());
  lblErrMapChecksum2->setColor(Colors::buttonFace());
  lblErrMapChecksum->clear();
  lblErrMapChecksum2->clear();
  SeriesErrMapZelen->clear();
  OfferErrorMapWrites(false);

  // The layout depends on the encoder family and its minor firmware version. Without one, the page
  // reports the map as unsupported and charts nothing.
  const std::optional<TErrorMapLayout> layout =
      ErrorMapLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverMinor);
  if (!layout) {
    lblErrMapChecksum->setText(QStringLiteral("Error map not supported for this encoder"));
    return false;
  }

  // Called once per bank with its number, so the label names the bank being read and the comm
  // light blinks as the read goes on.
  const bool complete = ReadErrorMap(*layout, read, [this](quint8 bank) {
    ShowErrorMapProgress(QStringLiteral("Reading Bank %1").arg(bank));
    ToggleCommLight();
  });
  const std::vector<qint32> values = ErrorMapValues(*layout, read.Banks);
  for (std::size_t point = 0; point < values.size(); ++point)
    SeriesErrMapZelen->addPoint(point, values[point]);
  // On an empty vector both iterators equal end() and must not be dereferenced, hence the check
  // below. For values from -25 to 40 the y axis runs from -35 to 50.
  const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
  // The x axis spans every point of the layout, even when a partial read charted fewer.
  ChartErrMap->xAxis->setRange(0, layout->points() - 1);
  if (!values.empty()) ChartErrMap->yAxis->setRange(*lowest - ValueMargin, *highest + ValueMargin);
  ChartErrMap->replot(QCustomPlot::rpQueuedReplot);
  if (!complete) {
    ReportCommError();
    return false;
  }

  std::vector<quint8> sums;
  // One checksum per bank read, in bank order, which the report compares against the checksums the
  // encoder stores.
  for (const TBiSS_bank &bank : read.Banks) sums.push_back(ErrorMapBankChecksum(bank));
  const TErrorMapChecksumReport report = ErrorMapChecksumReport(*layout, sums, read.Stored);
  checksumsOk = report.Ok;
  const QColor color = report.Ok ? Colors::LightGreen : Colors::LightRed;
  lblErrMapChecksum->setText(report.FirstColumn);
  lblErrMapChecksum->setColor(color);
  // An eight-bit map reports in one column. The second label stays cleared and in the button-face
  // colour set above.
  if (!layout->eightBit()) {
    lblErrMapChecksum2->setText(report.SecondColumn);
    lblErrMapChecksum2->setColor(color);
  }
  // A map whose checksums disagree is the one a backup is loaded into.
  OfferErrorMapWrites(layout->eightBit());
  ReportCommOk();
  return true;
}

// Enables the load button and shows the zero button together, so here the two write tools are
// offered or withdrawn as a pair.
void TMainForm::OfferErrorMapWrites(bool offered) {
  btnErroMapLoadFile->setEnabled(offered);
  btn1->setVisible(offered);
}

// repaint() paints at once instead of at the next pass of the event loop, so each progress text
// appears as soon as it is set.
void TMainForm::ShowErrorMapProgress(const QString &text) {
  lblErrMapChecksum->setText(text);
  lblErrMapChecksum->repaint();
}

// Returns the page to how it looks when built: an empty chart, "..." in both labels with the
// button-face colour, and the write tools withdrawn.
void TMainForm::ForgetErrorMap() {
  SeriesErrMapZelen->clear();
  ChartErrMap->replot(QCustomPlot::rpQueuedReplot);
  for (TLabel *label : {lblErrMapChecksum, lblErrMapChecksum2}) {
    label->setText(QStringLiteral("..."));
    label->setColor(Colors::buttonFace());
  }
  OfferErrorMapWrites(false);
}
