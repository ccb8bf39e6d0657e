/*
 * Builds the Test page: it creates the widgets in tab order, sets ranges and tooltips, and hides
 * the service controls. The power-cycling controls get their own grid inside their group box,
 * which sits as one row of the page grid. The page then creates the recording file object and
 * connects every box, edit and button to its TMainForm handler.
 */
#include "logic/monitor/RecordingFile.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

using namespace PageParts;

// Page 13, "Test": measurement recording, the power-cycling test, position-noise
// statistics and the comms log. The power-cycling and noise controls stay hidden
// until a keyboard shortcut reveals them.
void TMainForm::CreateTabTest() {
  QWidget *page = tabTest;

  // Focusable controls in tab order.
  CREATE(cbShranjujMeritveDebug, "Record measurements to file (Debug)", page);
  CREATE(seCasShranjevanja, page);
  CREATE(seFrekvencaBranja, page);
  CREATE(mmShranjujIme, page);
  CREATE(GroupBoxPowerCycle, " Power Cycling test ", page);
  CREATE(seSteviloIzklopov, GroupBoxPowerCycle);
  CREATE(cbCiklirajIzklope, "Start", GroupBoxPowerCycle);
  CREATE(seIzklopDelayMin, GroupBoxPowerCycle);
  CREATE(cbCiklirajStacionarno, "Pri miru", GroupBoxPowerCycle);
  CREATE(seIzklopDelayMax, GroupBoxPowerCycle);
  CREATE(cbShranjujMeritvePos, "Record position to file (Fast)", page);
  CREATE(btn2, "Max update rate", page);
  CREATE(cbShranjujMeritveDetail, "Record position, status and air gap", page);
  CREATE(btnPositionNoise, "Position Noise", page);
  CREATE(cbTestSignalLevel, "SignalLevel", page);
  CREATE(cbShranjujMeritvePosFAST, "Record position to file (Super-fast, blocking)", page);
  CREATE(cbLogComms, "Log comms", page);

  CREATE(lbl2, "Recording duration (sec) \r\n(0 = no limit)", page);
  CREATE(lbl3, "Delay between readings (ms)", page);
  CREATE(lblShraniElapsedTimeMs, "Elapsed Time", page);
  CREATE(lblonoff, "Number on/off cycles", GroupBoxPowerCycle);
  CREATE(lblonoffdelay, "Delay (ms)", GroupBoxPowerCycle);

  // Duration from 0 to 10000 s, starting at 20; 0 means no limit for loop recordings, while
  // super-fast recording refuses anything under 1 s.
  styleSpinEdit(seCasShranjevanja, 0, 10000, 20);
  // Delay from 1 to 10000 ms, starting at 50; seFrekvencaBranjaChange copies it into the loop
  // timer's interval.
  styleSpinEdit(seFrekvencaBranja, 1, 10000, 50);
  seFrekvencaBranja->setToolTip("Število meritev, ki jih shrani");
  // Read-only, because it only shows the path the last recording chose.
  mmShranjujIme->setReadOnly(true);
  mmShranjujIme->setFixedSize(560, 60);
  styleButton(btn2);
  styleButton(btnPositionNoise);
  btnPositionNoise->setToolTip("Pomeri statistiko pozicijskega šuma");
  cbTestSignalLevel->setToolTip("Pri statistiki meri tudi Signal level (manjše število vzorcev!)");
  cbShranjujMeritvePosFAST->setToolTip(
      "NOTE: Enabling this function will make software un-responsive for selected recording duration!!");

  // Up to 100000 cycles, starting at 5000, with delays between 10 and 10000 ms, starting at 150
  // and 400.
  styleSpinEdit(seSteviloIzklopov, 0, 100000, 5000);
  styleSpinEdit(seIzklopDelayMin, 10, 10000, 150);
  styleSpinEdit(seIzklopDelayMax, 10, 10000, 400);
  seIzklopDelayMin->setToolTip("Random between MIN");
  seIzklopDelayMax->setToolTip("Random between MAX");
  // The power-cycling test is a service tool: Ctrl+Shift+A reveals it.
  for (QWidget *widget : std::initializer_list<QWidget *>{
           GroupBoxPowerCycle, btnPositionNoise, cbTestSignalLevel, seSteviloIzklopov, lblonoff,
           cbCiklirajIzklope, seIzklopDelayMin, lblonoffdelay, seIzklopDelayMax})
    widget->setVisible(false);

  auto *powerCycle = new QGridLayout(GroupBoxPowerCycle);
  addRow(powerCycle, lblonoff, seSteviloIzklopov, cbCiklirajIzklope);
  addRow(powerCycle, lblonoffdelay, seIzklopDelayMin, seIzklopDelayMax);
  // The stationary box takes a full row below the two three-column rows.
  powerCycle->addWidget(cbCiklirajStacionarno, powerCycle->rowCount(), 0, 1, 3);

  auto *grid = new QGridLayout(page);
  grid->addWidget(cbShranjujMeritveDebug, 0, 0, 1, 3);
  addRow(grid, lbl2, seCasShranjevanja);
  addRow(grid, lbl3, seFrekvencaBranja);
  // rowCount() is the next free row, so each addWidget here appends one row below the last; the
  // hidden group still takes its row.
  grid->addWidget(mmShranjujIme, grid->rowCount(), 0, 1, 3);
  grid->addWidget(GroupBoxPowerCycle, grid->rowCount(), 0, 1, 3);
  grid->addWidget(cbShranjujMeritvePos, grid->rowCount(), 0, 1, 3);
  grid->addWidget(btn2, grid->rowCount(), 0, Qt::AlignLeft);
  grid->addWidget(cbShranjujMeritveDetail, grid->rowCount(), 0, 1, 3);
  // Kept so the noise button and the signal-level box share one row.
  const int noiseRow = grid->rowCount();
  grid->addWidget(btnPositionNoise, noiseRow, 0, Qt::AlignLeft);
  grid->addWidget(cbTestSignalLevel, noiseRow, 1, 1, 2);
  grid->addWidget(cbShranjujMeritvePosFAST, grid->rowCount(), 0, 1, 3);
  grid->addWidget(cbLogComms, grid->rowCount(), 0, 1, 3);
  grid->addWidget(lblShraniElapsedTimeMs, grid->rowCount(), 0, 1, 3);
  pinTopLeft(grid);

  // Parented to the form and created before any handler that uses it can run.
  ShraniFajl = new TRecordingFile(this);
  // A box cleared by code (the duration has passed) ends its recording as a click does.
  connect(cbShranjujMeritveDebug, &QCheckBox::toggled, this, &TMainForm::cbShranjujMeritveDebugClick);
  connect(cbShranjujMeritvePos, &QCheckBox::toggled, this, &TMainForm::cbShranjujMeritvePosClick);
  connect(cbShranjujMeritveDetail, &QCheckBox::toggled, this, &TMainForm::cbShranjujMeritveDetailClick);
  connect(cbShranjujMeritvePosFAST, &QCheckBox::toggled, this, &TMainForm::cbShranjujMeritvePosFASTClick);
  connect(seFrekvencaBranja, &QSpinBox::valueChanged, this, &TMainForm::seFrekvencaBranjaChange);
  connect(btn2, &QPushButton::clicked, this, &TMainForm::btnDbgMaxUpdateClick);
  connect(cbLogComms, &QCheckBox::toggled, this, [this] { cbLogCommsClick(); });
  // A box cleared by the test itself stops it as a click does.
  connect(cbCiklirajIzklope, &QCheckBox::toggled, this, &TMainForm::cbCiklirajIzklopeClick);
  // Both delay limits go to one handler.
  connect(seIzklopDelayMin, &QSpinBox::valueChanged, this, &TMainForm::seIzklopDelayMinChange);
  connect(seIzklopDelayMax, &QSpinBox::valueChanged, this, &TMainForm::seIzklopDelayMinChange);
  connect(btnPositionNoise, &QPushButton::clicked, this, &TMainForm::btnPositionNoiseClick);
}
