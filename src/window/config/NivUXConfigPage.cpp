/*
 * Builds the NivUX configuration page. It creates the edits, labels, buttons and zero-preset
 * group, styles them, places them in a grid and connects the five buttons. Reading, writing, the
 * multiturn preset, the factory reset and the zero preset go to the same handlers the Dravo page
 * connects its buttons to. The write-protect edit starts read-only.
 */
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

using namespace PageParts;

// Page 7, "NivUX Config": the configuration registers of a family NivUX encoder,
// the multiturn preset, the factory reset and the zero preset.
void TMainForm::CreateTabNivUXConfig() {
  QWidget *page = TabNivUXConfig;

  // Focusable controls in tab order.
  CREATE(edAC_Offset, page);
  CREATE(btnNivUXconfigRead, "Read", page);
  CREATE(edAC_PosFiltVal, page);
  CREATE(edAC_PosFiltSpeed, page);
  CREATE(edAC_VelFiltVal, page);
  CREATE(edAC_VelFiltSpeed, page);
  CREATE(edAC_multiturn, page);
  CREATE(btnNivUXconfigWrite, "Write", page);
  CREATE(btnAC_NewMultiturn, "Apply", page);
  CREATE(btnAC_ResetToFactory, "Reset to factory", page);
  CREATE(grpNivuxZero, " Zero preset  ", page);
  CREATE(btnNivuxSetZero, "Set zero here", grpNivuxZero);
  CREATE(edAC_WriteProtect, page);
  CREATE(edAC_MTarc, page);

  CREATE(Label16, "Position Offset", page);
  CREATE(Label17, "Pos Filter Value", page);
  CREATE(Label18, "Pos Filter Speed", page);
  CREATE(Label19, "Velocity Filter Value", page);
  CREATE(Label20, "Velocity Filter Speed", page);
  CREATE(Label22, "New Multiturn counter", page);
  CREATE(lbl_edAC_2E, "Write protect", page);
  CREATE(lblAC_WriteProtect, "...", page);
  CREATE(lbl_edAC_18, "Multiturn Error Arc", page);
  CREATE(lblAC_MTarc, "...", page);
  CREATE(lblCkecksumConfig, "...", page);
  CREATE(lblNivuxZeroStatus, "...", grpNivuxZero);

  for (QLineEdit *edit : {edAC_Offset, edAC_PosFiltVal, edAC_PosFiltSpeed, edAC_VelFiltVal, edAC_VelFiltSpeed,
                          edAC_multiturn, edAC_WriteProtect, edAC_MTarc})
    styleValueEdit(edit);
  for (QPushButton *button :
       {btnNivUXconfigRead, btnNivUXconfigWrite, btnAC_NewMultiturn, btnAC_ResetToFactory, btnNivuxSetZero})
    styleButton(button);
  // Writing anything but the unlock value locks the encoder for good: only a
  // keyboard shortcut makes this edit writable.
  edAC_WriteProtect->setReadOnly(true);
  styleOpaqueLabel(lblCkecksumConfig);

  layOutZeroPreset(grpNivuxZero, btnNivuxSetZero, lblNivuxZeroStatus);

  // Rows appear in the order of the calls below. A widget placed at rowCount() goes on a new row
  // under the last one.
  auto *grid = new QGridLayout(page);
  addRow(grid, Label16, edAC_Offset, btnNivUXconfigRead);
  addRow(grid, Label17, edAC_PosFiltVal);
  addRow(grid, Label18, edAC_PosFiltSpeed);
  addRow(grid, Label19, edAC_VelFiltVal);
  addRow(grid, Label20, edAC_VelFiltSpeed);
  addRow(grid, lbl_edAC_18, edAC_MTarc, lblAC_MTarc);
  addRow(grid, lbl_edAC_2E, edAC_WriteProtect, lblAC_WriteProtect);
  // The write button and the checksum label share one row, with the label spanning columns 1 and
  // 2.
  const int writeRow = grid->rowCount();
  grid->addWidget(btnNivUXconfigWrite, writeRow, 0, Qt::AlignLeft);
  grid->addWidget(lblCkecksumConfig, writeRow, 1, 1, 2);
  // Setting a minimum height on the next row index adds an empty row of at least 12 pixels between
  // the register rows and the preset controls.
  grid->setRowMinimumHeight(grid->rowCount(), 12);
  addRow(grid, Label22, edAC_multiturn, btnAC_NewMultiturn);
  grid->addWidget(btnAC_ResetToFactory, grid->rowCount(), 0, Qt::AlignLeft);
  // The zero-preset group spans all three columns on its own last row.
  grid->addWidget(grpNivuxZero, grid->rowCount(), 0, 1, 3);
  pinTopLeft(grid);

  connect(btnNivUXconfigRead, &QPushButton::clicked, this, &TMainForm::btnNivUXconfigReadClick);
  connect(btnNivUXconfigWrite, &QPushButton::clicked, this, &TMainForm::btnNivUXconfigWriteClick);
  connect(btnAC_NewMultiturn, &QPushButton::clicked, this, &TMainForm::btnAC_NewMultiturnClick);
  connect(btnAC_ResetToFactory, &QPushButton::clicked, this, &TMainForm::btnAC_ResetToFactoryClick);
  connect(btnNivuxSetZero, &QPushButton::clicked, this, &TMainForm::btnNivuxSetZeroClick);
}
