/*
 * Builds the "Direct registers" page as one grid of label and value rows. Read-only panels hold
 * the standard registers and the identification, which ShowIdentity fills and clears. Two edit
 * fields with Write buttons hold registers 0x48 and 0x49. Read goes through ReadDirectRegisters,
 * and each Write parses its own edit field and writes only that register.
 */
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace PageParts;

// Page 2, "Direct registers": the BiSS standard registers, the key and command
// registers and the maker's identification.
void TMainForm::CreateTabRegDirect() {
  QWidget *page = TabRegDirect;

  // Controls in tab order.
  CREATE(btnReadDirect, "Read", page);
  CREATE(pnl0x40, QString(), page);
  CREATE(pnl0x41, QString(), page);
  CREATE(pnl0x42, QString(), page);
  CREATE(pnl0x44, QString(), page);
  CREATE(ed0x48, page);
  CREATE(ed0x49, page);
  CREATE(btn0x48wr, "Write", page);
  CREATE(btn0x49wr, "Write", page);
  CREATE(pnl0x78, QString(), page);
  CREATE(pnl0x7E, QString(), page);
  CREATE(pnl0x43, QString(), page);
  CREATE(pnlKvtIdent, QString(), page);
  CREATE(pnlKvtSerial, QString(), page);
  CREATE(pnlEncoderFWrev, QString(), page);
  CREATE(pnlKvtExtSerial, QString(), page);

  // These labels show "?" until a read replaces them with the profile name, the SCD length text
  // and the maker's name.
  CREATE(lbl0x42, "?", page);
  CREATE(lbl0x43, "?", page);
  CREATE(lblManufIDTxt, "?", page);
  CREATE(Label3, "0x40 Bank Select", page);
  CREATE(Label5, "0x41 EDS Bank", page);
  CREATE(Label6, "0x42 Profile ID", page);
  CREATE(Label26, "0x43 SCD length", page);
  CREATE(Label7, "0x44 Serial Number", page);
  CREATE(Label8, "0x48 Key", page);
  CREATE(Label9, "0x49 Command", page);
  CREATE(Label11, "0x78 Device ID", page);
  CREATE(Label12, "0x7E Manufacturer ID", page);
  CREATE(lblKvtIdent, "KVT Part number", page);
  CREATE(lblKvtSerial, "KVT Serial number", page);
  CREATE(lblEncoderFWrevision, "Encoder firmware revision", page);
  CREATE(lblEncoderExtSerial, "Extended serial number", page);

  // One column as wide as its longest value, the six device-ID bytes in hexadecimal.
  for (TPanel *panel : {pnl0x40, pnl0x41, pnl0x42, pnl0x43, pnl0x44, pnl0x78, pnl0x7E}) {
    styleValuePanel(panel);
    panel->setMinimumWidth(140);
  }
  // Identification texts are longer than a register value.
  for (TPanel *panel : {pnlKvtIdent, pnlKvtSerial, pnlEncoderFWrev, pnlKvtExtSerial}) {
    styleValuePanel(panel);
    panel->setMinimumWidth(220);
  }
  // A fixed width keeps the grid's third column from resizing when these texts change after a
  // read.
  for (TLabel *label : {lbl0x42, lbl0x43, lblManufIDTxt}) label->setFixedWidth(120);
  // The key and command values are typed as text; on Write, anything from 0 to 255, decimal or
  // hexadecimal after 0x, is accepted.
  for (QLineEdit *edit : {ed0x48, ed0x49}) styleValueEdit(edit);
  for (QPushButton *button : {btnReadDirect, btn0x48wr, btn0x49wr}) styleButton(button);

  auto *grid = new QGridLayout(page);
  grid->addWidget(btnReadDirect, 0, 0);
  // An 8-pixel gap between the Read button and the first register row.
  grid->setRowMinimumHeight(1, 8);
  addRow(grid, Label3, pnl0x40);
  addRow(grid, Label5, pnl0x41);
  addRow(grid, Label6, pnl0x42, lbl0x42);
  addRow(grid, Label26, pnl0x43, lbl0x43);
  addRow(grid, Label7, pnl0x44);
  addRow(grid, Label8, ed0x48, btn0x48wr);
  addRow(grid, Label9, ed0x49, btn0x49wr);
  addRow(grid, Label11, pnl0x78);
  addRow(grid, Label12, pnl0x7E, lblManufIDTxt);
  // Index rowCount is the row just past those filled so far, so that row becomes a 12-pixel gap
  // between the standard registers and the maker's identification.
  grid->setRowMinimumHeight(grid->rowCount(), 12);
  addRow(grid, lblKvtIdent, pnlKvtIdent);
  addRow(grid, lblKvtSerial, pnlKvtSerial);
  addRow(grid, lblEncoderFWrevision, pnlEncoderFWrev);
  addRow(grid, lblEncoderExtSerial, pnlKvtExtSerial);
  pinTopLeft(grid);

  connect(btnReadDirect, &QPushButton::clicked, this, &TMainForm::btnReadDirectClick);
  connect(btn0x48wr, &QPushButton::clicked, this, &TMainForm::btn0x48wrClick);
  connect(btn0x49wr, &QPushButton::clicked, this, &TMainForm::btn0x49wrClick);
}
