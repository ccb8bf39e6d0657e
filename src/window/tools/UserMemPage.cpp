/*
 * Builds the "User mem" page from three fixed-width group boxes stacked in the left column: single
 * values, bulk file transfers and the memory test. The bank-limits label sits beside the first
 * box. Each button goes to its own handler, and the bank and address fields also trigger a read
 * whenever either of them changes.
 */
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace PageParts;

// Page 4, "User mem": single values, whole-memory transfers to and from files, and
// the memory test.
void TMainForm::CreateTabUserMem() {
  QWidget *page = TabUserMem;

  // The label starts with its own name as its text, in fixed navy and white colours with a small
  // margin.
  CREATE(lblUserMemPageLimits, "lblUserMemPageLimits", page);
  setFixedColors(lblUserMemPageLimits, Colors::Navy, Colors::White);
  lblUserMemPageLimits->setMargin(2);

  CREATE(GroupBox1, " Single parameter ", page);
  CREATE(seUserMemBankSel, GroupBox1);
  CREATE(btnUserMemRead, "Read", GroupBox1);
  CREATE(seUserMemAddr, GroupBox1);
  CREATE(seUserMemValue, GroupBox1);
  CREATE(btnUserMemWrite, "Write", GroupBox1);
  CREATE(cbUserMemWriteVerify, "Verify", GroupBox1);
  CREATE(Label27, "Bank", GroupBox1);
  CREATE(Label28, "Address", GroupBox1);
  CREATE(Label29, "Value", GroupBox1);
  CREATE(lblUserMemVerifyStatus, "...", GroupBox1);
  // The bank range 0 to 255 holds until an EDS read narrows it to the user banks and selects the
  // first of them; addresses 0 to 63 cover the 64 registers of a bank.
  styleSpinEdit(seUserMemBankSel, 0, 255, 0);
  styleSpinEdit(seUserMemAddr, 0, 63, 0);
  styleSpinEdit(seUserMemValue, 0, 255, 0);
  for (QSpinBox *spin : {seUserMemBankSel, seUserMemAddr, seUserMemValue}) setPointSize(spin, 11);
  // Writes are verified unless the user clears this box.
  cbUserMemWriteVerify->setChecked(true);
  auto *single = new QGridLayout(GroupBox1);
  addRow(single, Label27, seUserMemBankSel, btnUserMemRead);
  addRow(single, Label28, seUserMemAddr);
  addRow(single, Label29, seUserMemValue, btnUserMemWrite);
  // Each widget goes at index rowCount, the row past those filled so far: first the checkbox under
  // the Write button's column, then the status label across all three columns.
  single->addWidget(cbUserMemWriteVerify, single->rowCount(), 2);
  single->addWidget(lblUserMemVerifyStatus, single->rowCount(), 0, 1, 3);

  CREATE(GroupBox2, " Bulk read / write ", page);
  // The doubled ampersand shows one ampersand instead of marking a shortcut key.
  CREATE(btnUserMemLoadFile, "Load File && Bulk Write", GroupBox2);
  CREATE(btnUserMemSaveFile, "Bulk Read && Save File", GroupBox2);
  CREATE(lblUserMemBulkStatus, "...", GroupBox2);
  auto *bulk = new QVBoxLayout(GroupBox2);
  bulk->addWidget(btnUserMemLoadFile);
  bulk->addWidget(btnUserMemSaveFile);
  bulk->addWidget(lblUserMemBulkStatus);

  CREATE(GroupBox3, " Test ", page);
  CREATE(btnTestUserMem, "Test all user banks", GroupBox3);
  CREATE(pbTestUserMem, GroupBox3);
  CREATE(lblUserMemTestResult, "...", GroupBox3);
  auto *test = new QVBoxLayout(GroupBox3);
  test->addWidget(btnTestUserMem);
  test->addWidget(pbTestUserMem);
  test->addWidget(lblUserMemTestResult);

  for (QPushButton *button :
       {btnUserMemRead, btnUserMemWrite, btnUserMemLoadFile, btnUserMemSaveFile, btnTestUserMem})
    styleButton(button);
  for (QGroupBox *group : {GroupBox1, GroupBox2, GroupBox3}) group->setFixedWidth(300);

  auto *grid = new QGridLayout(page);
  // The single-parameter box spans two rows, so the limits label beside it stays at the top of the
  // first row.
  grid->addWidget(GroupBox1, 0, 0, 2, 1);
  grid->addWidget(lblUserMemPageLimits, 0, 1, Qt::AlignTop);
  grid->addWidget(GroupBox2, 2, 0);
  grid->addWidget(GroupBox3, 3, 0);
  pinTopLeft(grid);

  connect(seUserMemBankSel, &QSpinBox::valueChanged, this, &TMainForm::btnUserMemReadClick);
  connect(seUserMemAddr, &QSpinBox::valueChanged, this, &TMainForm::btnUserMemReadClick);
  connect(btnUserMemRead, &QPushButton::clicked, this, &TMainForm::btnUserMemReadClick);
  connect(btnUserMemWrite, &QPushButton::clicked, this, &TMainForm::btnUserMemWriteClick);
  connect(btnUserMemSaveFile, &QPushButton::clicked, this, &TMainForm::btnUserMemSaveFileClick);
  connect(btnUserMemLoadFile, &QPushButton::clicked, this, &TMainForm::btnUserMemLoadFileClick);
  connect(btnTestUserMem, &QPushButton::clicked, this, &TMainForm::btnTestUserMemClick);
}
