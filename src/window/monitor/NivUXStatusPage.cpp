/*
 * Builds the NivUX Status page: four value panels with their labels, fourteen status lamps, the
 * air-gap chart with its buttons, and the persistent-status controls, and then connects their
 * handlers. Controls are created in tab order. The lamps are created in the order of
 * NivUXLampPanels. The chart is created and shaped before CreateAirGapSeries attaches its series
 * to it.
 */
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

// The air-gap chart: angle 0..360 in steps of 45 against the air gap in µm (the
// reference lines set the angle axis to the encoder's own turn).
void shapeAirGapChart(QCustomPlot *chart) {
  chart->setBackground(Qt::white);
  chart->legend->setVisible(false);
  chart->setMinimumSize(440, 320);
  // With the ssNone scale strategy, the ticker keeps its step of 45 whatever the range, until
  // cbAinstallDrawClick sets a step fitted to the new range.
  auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
  ticker->setTickStep(45);
  ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
  chart->xAxis->setTicker(ticker);
  chart->xAxis->setRange(0, 360);
  // This starting y range lasts only until the reference lines set their own.
  chart->yAxis->setRange(0, 550);
  chart->setToolTip("Air gap in µm over rotation angle.\r\nDouble-click to save chart to a file.");
}

}  // namespace

// Page 6, "NivUX Status": the live status word, temperature, signal level, velocity
// and air gap of a family NivUX encoder, with the air-gap chart.
void TMainForm::CreateTabNivUXStatus() {
  QWidget *page = TabNivUXStatus;

  // Controls in tab order.
  CREATE(pnlNivUXstatus, QString(), page);
  CREATE(pnlNivUXtemp, QString(), page);
  CREATE(pnlNivUXsignalLvl, QString(), page);
  CREATE(gbEncoderStatus, " Encoder Status ", page);
  CREATE(pnlClipADC, "Ext Magn Field", gbEncoderStatus);
  CREATE(pnlAmplitudaWarn, "Signal Low", gbEncoderStatus);
  CREATE(pnlNoOffsetTable, "No Calibration", gbEncoderStatus);
  CREATE(pnlInvalidPNcode, "Wrong Reading", gbEncoderStatus);
  CREATE(pnlAError, "Error", gbEncoderStatus);
  CREATE(pnlAWarning, "Warning", gbEncoderStatus);
  CREATE(pnlTemperaturaAsic, "Temerature", gbEncoderStatus);
  CREATE(pnlSyncErr, "Sensor Err", gbEncoderStatus);
  CREATE(pnlMultiturnErr, "Multiturn Err", gbEncoderStatus);
  CREATE(pnlSkokPozicije, "Acc err/ Speed", gbEncoderStatus);
  CREATE(pnlVref_out_of_range, "Supply Err", gbEncoderStatus);
  CREATE(pnlAsicReset, "Sensor Init", gbEncoderStatus);
  CREATE(pnlAmplitudaErr, "Signal Lost", gbEncoderStatus);
  CREATE(pnlAmplitudaHi, "Signal High", gbEncoderStatus);
  // The chart must exist before CreateAirGapSeries, further down, attaches its series to
  // chartAinstall.
  CREATE(chartAinstall, page);
  CREATE(cbAinstallDraw, "Draw ", page);
  CREATE(btnAinstallClear, "Clear", page);
  CREATE(pnlNivUXvelocity, QString(), page);
  CREATE(cbLogErrorsNivuxStatus, "Log errors", page);
  CREATE(cbNivUXShowPersistentStatus, "Show Persistent Status", page);
  CREATE(btnNivUXClearPersistentStatus, "Clear status", page);
  CREATE(btnACopyClipboard, "Copy", page);

  CREATE(Label14, "Status bits", page);
  CREATE(Label15, "Temperature", page);
  CREATE(Label21, "Signal Level", page);
  CREATE(Label45, "Velocity", page);
  CREATE(lblNivUXSerial, "...", page);
  CREATE(lblNivUXairGap, "...", page);

  for (TPanel *panel : {pnlNivUXstatus, pnlNivUXtemp, pnlNivUXsignalLvl, pnlNivUXvelocity})
    fixLiveSize(panel, 130, 22);
  // All fourteen lamps are passed in the same order as NivUXLampPanels.
  layOutLamps(gbEncoderStatus,
              {pnlClipADC, pnlAmplitudaWarn, pnlNoOffsetTable, pnlInvalidPNcode, pnlAError, pnlAWarning,
               pnlTemperaturaAsic, pnlSyncErr, pnlMultiturnErr, pnlSkokPozicije, pnlVref_out_of_range,
               pnlAsicReset, pnlAmplitudaErr, pnlAmplitudaHi},
              2, Colors::Silver);
  setPointSize(pnlAError, 9, true);
  setPointSize(pnlAWarning, 9, true);

  // Shaping installs the fixed-step ticker that cbAinstallDrawClick later looks for by its type.
  shapeAirGapChart(chartAinstall);
  CreateAirGapSeries();

  for (QPushButton *button : {btnAinstallClear, btnNivUXClearPersistentStatus, btnACopyClipboard})
    styleButton(button);
  // The clear button stays disabled until the persistent checkbox enables it through
  // cbNivUXShowPersistentStatusClick.
  btnNivUXClearPersistentStatus->setEnabled(false);
  btnACopyClipboard->setToolTip("Copy Min, Max, Avg from the chart to Clipboard");
  lblNivUXSerial->setWordWrap(true);
  lblNivUXairGap->setToolTip("Double-click to set zero (on touch)");
  setPointSize(lblNivUXairGap, 11);
  fixLiveSize(lblNivUXairGap, 240, 22);

  auto *values = new QGridLayout;
  addRow(values, Label14, pnlNivUXstatus);
  addRow(values, Label15, pnlNivUXtemp);
  addRow(values, Label21, pnlNivUXsignalLvl);
  addRow(values, Label45, pnlNivUXvelocity);
  auto *left = new QVBoxLayout;
  left->addLayout(values);
  left->addWidget(gbEncoderStatus);
  left->addWidget(lblNivUXSerial);
  // The stretch pushes the left column's content to the top.
  left->addStretch(1);

  auto *chartButtons = new QHBoxLayout;
  chartButtons->addWidget(cbAinstallDraw);
  chartButtons->addWidget(btnAinstallClear);
  chartButtons->addWidget(btnACopyClipboard);
  chartButtons->addSpacing(12);
  // The air-gap label takes a stretch factor of 1, so it gets the row's spare width.
  chartButtons->addWidget(lblNivUXairGap, 1);
  auto *persistent = new QHBoxLayout;
  persistent->addWidget(cbNivUXShowPersistentStatus);
  persistent->addWidget(btnNivUXClearPersistentStatus);
  persistent->addStretch(1);
  auto *right = new QVBoxLayout;
  right->addWidget(chartAinstall);
  right->addLayout(chartButtons);
  right->addWidget(cbLogErrorsNivuxStatus);
  right->addLayout(persistent);
  right->addStretch(1);

  auto *layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addLayout(right);
  // The final stretch keeps both columns at the left edge when the page is wider than they need.
  layout->addStretch(1);

  // Toggling the box either way calls cbAinstallDrawClick, which appends the reference lines
  // again; NivUXStatusStep adds points only while the box is checked.
  connect(cbAinstallDraw, &QCheckBox::toggled, this, &TMainForm::cbAinstallDrawClick);
  connect(btnAinstallClear, &QPushButton::clicked, this, &TMainForm::btnAinstallClearClick);
  connect(btnACopyClipboard, &QPushButton::clicked, this, &TMainForm::btnACopyClipboardClick);
  // A double-click on the air-gap label moves the air-gap zero to the current reading.
  connect(lblNivUXairGap, &TLabel::doubleClicked, this, &TMainForm::lblNivUXairGapDblClick);
  connect(cbNivUXShowPersistentStatus, &QCheckBox::toggled, this,
          &TMainForm::cbNivUXShowPersistentStatusClick);
  connect(btnNivUXClearPersistentStatus, &QPushButton::clicked, this,
          &TMainForm::btnNivUXClearPersistentStatusClick);
  connect(cbLogErrorsNivuxStatus, &QCheckBox::toggled, this, &TMainForm::cbLogErrorsNivuxStatusClick);
}
