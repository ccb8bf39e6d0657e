#include "window/Main.h"
#include "window/shell/PageParts.h"
#include "window/shell/WindowGeometry.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace PageParts;

namespace {

// The log memo keeps this many lines; older ones drop off the top, so a log left on
// for hours cannot fill the memory.
constexpr int LogMemoLines = 10000;

}  // namespace

// The column right of the pages, outside the compact width: the production panel
// and the log memo. Both start hidden.
void TMainForm::CreateRightColumn() {
  QWidget *client = Client;

  CREATE(pnlProizvodnja, client);
  pnlProizvodnja->setGeometry(WindowGeometry::ProductionPanelRect);
  pnlProizvodnja->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlProizvodnja->setVisible(false);
  CREATE(edSerijskaVpis, pnlProizvodnja);
  CREATE(btnVpisSerijske, "Vpiši serijsko", pnlProizvodnja);
  CREATE(Label4, "Serijska številka", pnlProizvodnja);
  CREATE(lblSerijskaRezultat, "lblSerijskaRezultat", pnlProizvodnja);
  edSerijskaVpis->setMaxLength(6);
  edSerijskaVpis->setFixedWidth(110);
  setPointSize(edSerijskaVpis, 10);
  styleButton(btnVpisSerijske);
  auto *production = new QGridLayout(pnlProizvodnja);
  addRow(production, Label4, edSerijskaVpis);
  production->addWidget(btnVpisSerijske, production->rowCount(), 1);
  production->addWidget(lblSerijskaRezultat, production->rowCount(), 0, 1, 2);
  CREATE(btnHistory, "History", pnlProizvodnja);
  styleButton(btnHistory);
  btnHistory->setToolTip(
      QStringLiteral("The production record: every write and test, with filters "
                     "(Ctrl+Shift+H)"));
  production->addWidget(btnHistory, production->rowCount(), 1);
  pinTopLeft(production);
  connect(btnVpisSerijske, &QPushButton::clicked, this, &TMainForm::btnVpisSerijskeClick);
  connect(btnHistory, &QPushButton::clicked, this, &TMainForm::btnHistoryClick);

  CREATE(Memo1, client);
  Memo1->setGeometry(WindowGeometry::LogMemoRect);
  Memo1->setVisible(false);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(QFont(QStringLiteral("Small Fonts"), 7));
  Memo1->setMaximumBlockCount(LogMemoLines);
  Memo1->setToolTip(
      QStringLiteral("Log of errors and exchanges; the last %L1 lines are kept.").arg(LogMemoLines));
}

// The entered serial number is not processed further; only the result text empties.
void TMainForm::btnVpisSerijskeClick() { lblSerijskaRezultat->clear(); }
