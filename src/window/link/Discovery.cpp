// Finding the U380-4K: every initTimer tick tries the candidate ports until one
// answers "v" with the model name, then switches the encoder on and hands over to
// the main loop. While nothing answers the window stays collapsed to its header.

#include "window/Main.h"
#include "window/shell/UserMessage.h"
#include "link/PortList.h"
#include "link/U380_BiSS_bidirectional.h"

#include <QApplication>
#include <QHash>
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

  const bool found = FindInterface();
  lblSearchHint->setVisible(!found);
  if (found) {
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
  // Why each port is not the interface goes to the terminal once, not on every tick.
  QHash<QString, TPortProblem> problems;
  const auto tell = [this, &problems](const QString &port, TPortProblem problem, QByteArrayView reply = {}) {
    problems.insert(port, problem);
    const auto told = PortProblemsTold.constFind(port);
    if (told == PortProblemsTold.cend() || *told != problem)
      qInfo().noquote() << PortProblemText(port, problem, reply);
  };

  bool found = false;
  for (const QString &candidate : ExtraPorts + CandidatePorts()) {
    lblComPort->setText(candidate);
    TPortProblem problem = TPortProblem::CannotOpen;
    TPortHandle port = OpenPort(candidate, &problem);
    if (port == InvalidPortHandle) {
      tell(candidate, problem);
      continue;
    }
    QCoreApplication::processEvents();
    // A reply an earlier session left unread would answer "v" and shift every later
    // reply by one.
    PurgePort(port);
    QByteArray reply;
    const qint32 status = Transact(port, QByteArrayLiteral("v"), 0, reply);
    if (status == TransactOk && reply.startsWith("U380-4K")) {
      InterfacePort = port;
      lblInterfaceVer->setText(QString::fromLatin1(reply));
      found = true;
      break;
    }
    tell(candidate, status == TransactOk ? TPortProblem::NotTheInterface : TPortProblem::NoAnswer, reply);
    ClosePort(port);
  }
  // A search after this connection is lost tells everything again.
  PortProblemsTold = found ? QHash<QString, TPortProblem>() : problems;
  return found;
}
