/*
 * Builds the Error Map tab's widgets: a chart, four buttons and two checksum labels. They are
 * styled and placed in a grid, with the chart across both columns, the button row below it and the
 * two labels side by side beneath. The load button starts disabled and btn1 hidden. No button is
 * connected to an action in this method, so the page's behaviour comes from elsewhere.
 */
#include "app/Main.h"
#include "app/PageParts.h"

#include <qcustomplot.h>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

using namespace PageParts;

// Page 8, "Error Map": the chart of the encoder's error map, its read, save and
// load. The chart's series is created with the map's behaviour.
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
  ChartErrMap->setMinimumSize(750, 380);

  for (QPushButton *button : {btnNivUXErrMapRead, btnErrorMapSaveFile, btnErroMapLoadFile, btn1})
    styleButton(button);
  btnErroMapLoadFile->setEnabled(false);
  btn1->setVisible(false);
  // Both checksum labels get the same opaque style, top-left alignment and a 240-pixel minimum
  // width, so each keeps a fixed column for its text.
  for (TLabel *label : {lblErrMapChecksum, lblErrMapChecksum2}) {
    styleOpaqueLabel(label);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(240);
  }

  auto *buttons = new QHBoxLayout;
  for (QPushButton *button : {btnNivUXErrMapRead, btnErrorMapSaveFile, btnErroMapLoadFile, btn1})
    buttons->addWidget(button);
  // The stretch after the buttons keeps them packed at the left of the row.
  buttons->addStretch(1);

  auto *grid = new QGridLayout(page);
  // The chart spans row 0 across both grid columns; the buttons take row 1, and the two labels
  // share row 2 one column each.
  grid->addWidget(ChartErrMap, 0, 0, 1, 2);
  grid->addLayout(buttons, 1, 0, 1, 2);
  grid->addWidget(lblErrMapChecksum, 2, 0);
  grid->addWidget(lblErrMapChecksum2, 2, 1);
  pinTopLeft(grid);
}
