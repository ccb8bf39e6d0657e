#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace PageParts;

// Page 11, "Dravo Config": position offset, multiturn preset, factory reset, zero
// preset and write protection of a family Dravo encoder. Its buttons share the
// handlers of the NivUX configuration page.
void TMainForm::CreateTabDravoConfig() {
  QWidget *page = tabDravoConfig;

  // Focusable controls in tab order.
  CREATE(edOC0_00, page);
  CREATE(edOC_multiturn, page);
  CREATE(btnOC_NewMultiturn, "Apply", page);
  CREATE(btnOC_ResetToFactory, "Reset to factory", page);
  CREATE(btnDravoConfigWrite, "Write", page);
  CREATE(btnDravoConfigRead, "Read", page);
  CREATE(grpDravoZero, " Zero preset  ", page);
  CREATE(btnDravoZero, "Set zero here", grpDravoZero);
  CREATE(edOC0_2E, page);

  CREATE(Label30, "0.00.u32 Position Offset", page);
  CREATE(Label31, "New Multiturn counter", page);
  CREATE(Label42, "0.2E.u8 Write protect", page);
  CREATE(lblOC0_2E, "...", page);
  CREATE(lblDravoZeroStatus, "...", grpDravoZero);

  for (QLineEdit *edit : {edOC0_00, edOC_multiturn, edOC0_2E}) styleValueEdit(edit);
  for (QPushButton *button :
       {btnOC_NewMultiturn, btnOC_ResetToFactory, btnDravoConfigWrite, btnDravoConfigRead, btnDravoZero})
    styleButton(button);
  // Writing anything but the unlock value locks the encoder for good: only a
  // keyboard shortcut makes this edit writable.
  edOC0_2E->setReadOnly(true);

  layOutZeroPreset(grpDravoZero, btnDravoZero, lblDravoZeroStatus);

  auto *grid = new QGridLayout(page);
  addRow(grid, Label30, edOC0_00, btnDravoConfigRead);
  addRow(grid, Label42, edOC0_2E, lblOC0_2E);
  grid->addWidget(btnDravoConfigWrite, grid->rowCount(), 0, Qt::AlignLeft);
  grid->setRowMinimumHeight(grid->rowCount(), 12);
  addRow(grid, Label31, edOC_multiturn, btnOC_NewMultiturn);
  grid->addWidget(btnOC_ResetToFactory, grid->rowCount(), 0, Qt::AlignLeft);
  grid->addWidget(grpDravoZero, grid->rowCount(), 0, 1, 3);
  pinTopLeft(grid);

  connect(btnDravoConfigRead, &QPushButton::clicked, this, &TMainForm::btnNivUXconfigReadClick);
  connect(btnDravoConfigWrite, &QPushButton::clicked, this, &TMainForm::btnNivUXconfigWriteClick);
  connect(btnOC_NewMultiturn, &QPushButton::clicked, this, &TMainForm::btnAC_NewMultiturnClick);
  connect(btnOC_ResetToFactory, &QPushButton::clicked, this, &TMainForm::btnAC_ResetToFactoryClick);
  connect(btnDravoZero, &QPushButton::clicked, this, &TMainForm::btnNivuxSetZeroClick);
}
