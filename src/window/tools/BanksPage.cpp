/*
 * Builds the "BiSS Banks" page's widgets, shapes its register grid and wires its controls to the
 * bank read and the all-banks export. The grid is shaped once here; afterwards only its cell texts
 * change.
 */
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

using namespace PageParts;

namespace {

// One row per register of a bank; the read writes one row for each byte of the bank it gets.
constexpr int kBankRows = 64;
// Register address in hex, value in hex and value in decimal, in the order btnBankReadClick writes
// them.
constexpr int kBankColumns = 3;

// A plain grid of 64 rows by 3 columns, no headers, every cell present and empty.
void shapeBankGrid(QTableWidget *grid) {
  grid->setRowCount(kBankRows);
  grid->setColumnCount(kBankColumns);
  grid->horizontalHeader()->hide();
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setMinimumSectionSize(50);
  grid->horizontalHeader()->setDefaultSectionSize(50);
  grid->verticalHeader()->setMinimumSectionSize(12);
  grid->verticalHeader()->setDefaultSectionSize(12);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Every cell is created up front because the read and its clearing call item() and set its text
  // without checking for a missing cell.
  for (int row = 0; row < kBankRows; ++row)
    for (int column = 0; column < kBankColumns; ++column) grid->setItem(row, column, new QTableWidgetItem);
  // The width fits three 50-pixel columns, the always-shown scroll bar and a frame on each side;
  // with a 1-pixel frame and a 17-pixel bar that is 150 + 17 + 2 = 169.
  const int frame = 2 * grid->frameWidth();
  grid->setFixedSize(kBankColumns * 50 + grid->verticalScrollBar()->sizeHint().width() + frame, 480);
}

}  // namespace

// Page 5, "BiSS Banks": one bank of 64 registers at a time, and the export of all.
void TMainForm::CreateTabRegBanks() {
  QWidget *page = TabRegBanks;

  CREATE(seBankSelect, page);
  CREATE(stgrBank, page);
  CREATE(btnBankRead, "Read", page);
  CREATE(btnSaveAllBanks, "Save all banks", page);
  CREATE(Label13, "Bank Select", page);
  CREATE(lblSaveAllBanks, "...", page);
  CREATE(lblBankReadResult, "...", page);

  styleSpinEdit(seBankSelect, 0, 255, 0);
  setPointSize(seBankSelect, 11);
  shapeBankGrid(stgrBank);
  for (QPushButton *button : {btnBankRead, btnSaveAllBanks}) styleButton(button);
  styleOpaqueLabel(lblBankReadResult);
  lblBankReadResult->setWordWrap(true);
  lblBankReadResult->setFixedWidth(220);

  auto *grid = new QGridLayout(page);
  grid->addWidget(Label13, 0, 0);
  grid->addWidget(seBankSelect, 0, 1);
  grid->addWidget(btnBankRead, 0, 2);
  grid->addWidget(lblBankReadResult, 0, 3);
  grid->addWidget(stgrBank, 1, 0, 3, 2);
  grid->addWidget(btnSaveAllBanks, 1, 2, Qt::AlignTop);
  grid->addWidget(lblSaveAllBanks, 2, 2, Qt::AlignTop);
  pinTopLeft(grid);

  // Changing the bank reads it at once, through the same handler as the Read button.
  connect(seBankSelect, &QSpinBox::valueChanged, this, &TMainForm::btnBankReadClick);
  connect(btnBankRead, &QPushButton::clicked, this, &TMainForm::btnBankReadClick);
  connect(btnSaveAllBanks, &QPushButton::clicked, this, &TMainForm::btnSaveAllBanksClick);
}
