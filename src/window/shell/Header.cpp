#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/Logo.h"
#include "window/shell/PageParts.h"
#include "window/shell/WindowGeometry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimer>

using namespace PageParts;

// The white header with the interface information, the orange strip under it and
// the position strip above the page control.
void TMainForm::CreateHeader() {
  QWidget *client = Client;

  CREATE(pnl1Top, client);
  pnl1Top->setGeometry(WindowGeometry::HeaderRect);
  setFixedBackground(pnl1Top, Colors::White);

  CREATE(gInterfaceInfo, "Interface info", pnl1Top);
  gInterfaceInfo->setGeometry(8, 2, 610, WindowGeometry::HeaderRect.height() - 4);
  CREATE(lblComPort, "Com Port", gInterfaceInfo);
  CREATE(lblInterfaceVer, "Interface Version", gInterfaceInfo);
  setPointSize(lblComPort, 10);
  setPointSize(lblInterfaceVer, 10);
  // Room for the result line and three lines of error text.
  CREATE(lblStatus, QString(55, QLatin1Char(' ')), gInterfaceInfo);
  setPointSize(lblStatus, 7);
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignTop);
  lblStatus->setWordWrap(true);
  fixLiveSize(lblStatus, 300, 58);
  lblStatus->setColor(Colors::buttonFace());
  // Why no port answers, while none does; discovery fills, shows and hides it. Its
  // text can be selected, so the fix it names can be copied.
  CREATE(lblSearchHint, QString(), gInterfaceInfo);
  setPointSize(lblSearchHint, 7);
  lblSearchHint->setWordWrap(true);
  lblSearchHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblSearchHint->setVisible(false);
  // The link's counts since the start; a click starts them again.
  CREATE(lblLinkCounters, QString(), gInterfaceInfo);
  setPointSize(lblLinkCounters, 7);
  lblLinkCounters->setCursor(Qt::PointingHandCursor);
  LinkCounts.Since = QDateTime::currentDateTime();
  ShowLinkCounters();
  connect(lblLinkCounters, &TLabel::clicked, this, &TMainForm::lblLinkCountersClick);
  auto *info = new QGridLayout(gInterfaceInfo);
  info->setContentsMargins(6, 2, 6, 4);
  info->setVerticalSpacing(2);
  info->addWidget(lblComPort, 0, 0);
  info->addWidget(lblInterfaceVer, 1, 0);
  info->addWidget(lblStatus, 0, 1, 3, 1, Qt::AlignTop);
  // The counts while an interface is connected, the reasons while none answers.
  info->addWidget(lblLinkCounters, 2, 0, Qt::AlignTop);
  info->addWidget(lblSearchHint, 2, 0, Qt::AlignTop);
  info->setRowStretch(2, 1);
  lblLinkCounters->setVisible(false);
  info->setColumnStretch(0, 1);

  CREATE(pnlComm, QString(), pnl1Top);
  pnlComm->setGeometry(626, 43, 14, 14);
  pnlComm->setColor(Colors::CommDark);

  CREATE(Image1, QString(), pnl1Top);
  Image1->setGeometry(650, 14, 144, 72);
  Image1->setPixmap(LumivatraLogo());
  Image1->setScaledContents(true);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->setToolTip(QStringLiteral("Double click to visit https://www.lumivatra.example"));
  connect(Image1, &TLabel::clicked, this, &TMainForm::Image1Click);

  CREATE(pnl2Mid, client);
  pnl2Mid->setGeometry(WindowGeometry::OrangeStripRect);
  setFixedBackground(pnl2Mid, Colors::StripOrange);

  CREATE(pnl1, client);
  pnl1->setGeometry(WindowGeometry::PositionStripRect);
  pnl1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnl1->setToolTip(QStringLiteral("Press Ctrl+A for data logging options"));
  CREATE(pnlEncWarn, "warning", pnl1);
  CREATE(pnlEncErr, "error", pnl1);
  CREATE(lblPosUnit, "Position in units", pnl1);
  setPointSize(lblPosUnit, 14, true);
  lblPosUnit->setAlignment(Qt::AlignCenter);
  // A display: navy on white whatever the desktop's theme.
  setFixedColors(pnl1, Colors::Navy, Colors::White);
  setFixedColors(lblPosUnit, Colors::Navy, Colors::White);
  pnlEncWarn->setColor(Colors::Orange);
  pnlEncErr->setColor(Colors::LightRed);
  for (TPanel *lamp : {pnlEncWarn, pnlEncErr}) lamp->setFixedSize(110, 24);
  fixLiveSize(lblPosUnit, WindowGeometry::PositionStripRect.width() - WindowGeometry::PositionStripLampsWidth,
              30);
  auto *strip = new QHBoxLayout(pnl1);
  strip->addWidget(lblPosUnit, 1);
  strip->addWidget(pnlEncWarn);
  strip->addWidget(pnlEncErr);
}

void TMainForm::Image1Click() {
  if (!OperationRunning()) LoopTimer->start();
}
