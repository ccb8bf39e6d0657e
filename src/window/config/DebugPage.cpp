/*
 * Builds the Debug page: the action buttons, the chart with a code label drawn on it, the status
 * labels, and a small fixed-size code-spectrum widget holding a background shape and three bars.
 * Focusable controls are created first, so their order is the tab order. The page is laid out as
 * an action row on top, the chart on the left, and a side column of buttons, labels and the
 * spectrum on the right. Then the chart series are created, and every button and the tilt label
 * are wired to their handlers.
 */
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <qcustomplot.h>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {
// The code-spectrum display: a background with three bars standing on its bottom
// edge. The debug read moves and resizes the bars, so they keep fixed geometry.
constexpr int kSpectrumWidth = 90;
constexpr int kSpectrumHeight = 100;
constexpr int kBarWidth = 20;
constexpr int kBarGap = 8;
constexpr int kInitialBarHeight = 10;
const QColor kSideBarColor{0x00, 0x00, 0xA8};  // the neighbouring code frequencies
}  // namespace

// Page 10, "Debug": the sensor's raw values, code spectrum and fault banks. The
// chart's series are created with the debug view's behaviour (config/DebugView.cpp).
void TMainForm::CreateTabNivUXDebug() {
  QWidget *page = TabNivUXDebug;

  // Focusable controls in tab order.
  CREATE(btnNivUXDebugUnlock, "Debug Unlock", page);
  CREATE(btnNivUXDebugRead, "Read", page);
  CREATE(ChartDebug, page);
  CREATE(btnDbgOvojnicaReset, "Clear", page);
  CREATE(btnDbgMaxUpdate, "Max update", page);
  CREATE(btnNivUXReadHardFault, "Hard Fault", page);

  // Parented to the chart and placed at a fixed point, so it floats over the plot instead of
  // taking a layout slot.
  CREATE(lblKodaNaGrafu, "Koda", ChartDebug);
  CREATE(lblNivUXdbg_cycle, "Cycle", page);
  CREATE(lblSensorResetCounter, "ResetCounter", page);
  CREATE(lblNivUXdbg_dekod, "Dekod", page);
  CREATE(lblNivUXdbg_NaklonSenzorja, "NaklonSenzorja", page);

  for (QPushButton *button :
       {btnNivUXDebugUnlock, btnNivUXDebugRead, btnDbgOvojnicaReset, btnDbgMaxUpdate, btnNivUXReadHardFault})
    styleButton(button);
  // Hidden from the start; its own click handler hides it again.
  btnNivUXDebugUnlock->setVisible(false);

  ChartDebug->setBackground(Qt::white);
  ChartDebug->legend->setVisible(false);
  ChartDebug->yAxis->setRange(-128, 128);
  ChartDebug->setMinimumSize(560, 420);
  setPointSize(lblKodaNaGrafu, 11);
  lblKodaNaGrafu->move(60, 6);
  lblKodaNaGrafu->adjustSize();

  for (TLabel *label :
       {lblNivUXdbg_cycle, lblSensorResetCounter, lblNivUXdbg_dekod, lblNivUXdbg_NaklonSenzorja})
    setPointSize(label, 10);
  lblNivUXdbg_NaklonSenzorja->setToolTip("Klik za prikaz črt");
  styleOpaqueLabel(lblNivUXdbg_NaklonSenzorja);

  auto *spectrum = new QWidget(page);
  spectrum->setFixedSize(kSpectrumWidth, kSpectrumHeight);
  CREATE(shBgFFT, spectrum);
  shBgFFT->setGeometry(0, 0, kSpectrumWidth, kSpectrumHeight);
  CREATE(shLevo, spectrum);
  CREATE(shCenter, spectrum);
  CREATE(shDesno, spectrum);
  // Centres the three bars: (90 − 3·20 − 2·8) / 2 = 7, so the bars start at x = 7, 35 and 63,
  // leaving 7 pixels on each side.
  const int firstBarX = (kSpectrumWidth - 3 * kBarWidth - 2 * kBarGap) / 2;
  int x = firstBarX;
  for (TShape *bar : {shLevo, shCenter, shDesno}) {
    bar->setBrushColor(bar == shCenter ? Colors::LampGreen : kSideBarColor);
    bar->setPenColor(QColor());
    // Each bar starts 10 pixels high, resting on the bottom edge at y = 90.
    bar->setGeometry(x, kSpectrumHeight - kInitialBarHeight, kBarWidth, kInitialBarHeight);
    x += kBarWidth + kBarGap;
  }

  auto *actions = new QHBoxLayout;
  actions->addWidget(btnNivUXDebugUnlock);
  actions->addWidget(btnNivUXDebugRead);
  actions->addStretch(1);

  auto *side = new QVBoxLayout;
  // A plain braced list of these mixed pointer types could not deduce one element type, so the
  // list is spelled out as QWidget pointers.
  for (QWidget *widget : std::initializer_list<QWidget *>{
           btnDbgOvojnicaReset, btnDbgMaxUpdate, btnNivUXReadHardFault, lblNivUXdbg_cycle,
           lblSensorResetCounter, lblNivUXdbg_dekod, lblNivUXdbg_NaklonSenzorja, spectrum})
    side->addWidget(widget, 0, Qt::AlignLeft);
  side->addStretch(1);

  auto *grid = new QGridLayout(page);
  grid->addLayout(actions, 0, 0, 1, 2);
  grid->addWidget(ChartDebug, 1, 0);
  grid->addLayout(side, 1, 1);
  pinTopLeft(grid);

  // The series are created on ChartDebug, so this must follow the chart's creation.
  CreateDebugSeries();
  connect(btnNivUXDebugUnlock, &QPushButton::clicked, this, &TMainForm::btnNivUXDebugUnlockClick);
  connect(btnNivUXDebugRead, &QPushButton::clicked, this, &TMainForm::btnNivUXDebugReadClick);
  connect(btnDbgOvojnicaReset, &QPushButton::clicked, this, &TMainForm::btnDbgOvojnicaResetClick);
  connect(btnDbgMaxUpdate, &QPushButton::clicked, this, &TMainForm::btnDbgMaxUpdateClick);
  connect(btnNivUXReadHardFault, &QPushButton::clicked, this, &TMainForm::btnNivUXReadHardFaultClick);
  connect(lblNivUXdbg_NaklonSenzorja, &TLabel::clicked, this, &TMainForm::lblNivUXdbg_NaklonSenzorjaClick);
}
