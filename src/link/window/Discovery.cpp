// Finding the U380-4K: every initTimer tick tries the candidate ports until one
// answers "v" with the model name, then switches the encoder on and hands over to
// the main loop. While nothing answers the window stays collapsed to its header.

#include "app/Main.h"
#include "app/UserMessage.h"
#include "link/PortList.h"
#include "link/U380_BiSS_bidirectional.h"

#include <QApplication>
#include <QTimer>

namespace {

const QString SearchingText = QStringLiteral("Searching for interface");
const QString SearchingDotsText = QStringLiteral("Searching for interface.....");

}  // namespace

void TMainForm::initTimerTimer() {
  initTimer->stop();
  LoopTimer->stop();

  // Switching the supply off talks to the old port, which may be gone by now; the
  // result label then shows the error.
  rgEncoderPower->setItemIndex(1);
  if (InterfacePort != InvalidPortHandle) ClosePort(InterfacePort);

  lblInterfaceVer->setText(lblInterfaceVer->text() == SearchingText ? SearchingDotsText : SearchingText);
  lblComPort->clear();

  if (FindInterface()) {
    qInfo().noquote() << QStringLiteral("Interface found on %1: %2")
                             .arg(lblComPort->text(), lblInterfaceVer->text().trimmed());
    if (lblInterfaceVer->text().contains(QLatin1String("0.02")))
      ShowUserMessage(this, QStringLiteral("Old interface version with faulty behaviour! "
                                           "Please return to KVT for reprogramming."));
    rgEncoderPower->setItemIndex(0);
    ResetEncoderState();
    HideEncoderPages();
    SelectPage(TabRegDirect);
    SetDesignHeight();
    LoopTimer->start();
  } else {
    SetCollapsedHeight();
    initTimer->start();
  }

  ToggleCommLight();
  while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

bool TMainForm::FindInterface() {
  for (const QString &candidate : ExtraPorts + CandidatePorts()) {
    lblComPort->setText(candidate);
    TPortHandle port = OpenPort(candidate);
    if (port == InvalidPortHandle) continue;
    QCoreApplication::processEvents();
    // A reply an earlier session left unread would answer "v" and shift every later
    // reply by one.
    PurgePort(port);
    QByteArray reply;
    if (Transact(port, QByteArrayLiteral("v"), 0, reply) == TransactOk && reply.startsWith("U380-4K")) {
      InterfacePort = port;
      lblInterfaceVer->setText(QString::fromLatin1(reply));
      return true;
    }
    ClosePort(port);
  }
  return false;
}
