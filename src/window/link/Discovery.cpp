// Finding the U380-4K: every initTimer tick tries the candidate ports until one
// answers "v" with the model name, then switches the encoder on and hands over to
// the main loop. While nothing answers the window stays collapsed to its header.

#include "link/Discovery.h"
#include "link/PortList.h"
#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/UserMessage.h"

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
    if (IsOldInterfaceVersion(lblInterfaceVer->text().toLatin1()))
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
  const TInterfaceSearch search = SearchInterface(ExtraPorts + CandidatePorts(),
                                                  TSearchExtent::FirstInterface, [this](const QString &port) {
                                                    lblComPort->setText(port);
                                                    QCoreApplication::processEvents();
                                                  });
  // Why each port is not the interface goes to the terminal once, not on every tick.
  QHash<QString, TPortProblem> problems;
  for (const TPortProbe &probe : search.Probes) {
    if (!probe.Problem) continue;
    problems.insert(probe.Port, *probe.Problem);
    const auto told = PortProblemsTold.constFind(probe.Port);
    if (told == PortProblemsTold.cend() || *told != *probe.Problem)
      qInfo().noquote() << PortProblemText(probe.Port, *probe.Problem, probe.Reply);
  }
  const bool found = search.Port != InvalidPortHandle;
  if (found) {
    InterfacePort = search.Port;
    lblComPort->setText(search.PortName);
    lblInterfaceVer->setText(QString::fromLatin1(search.Version));
    ConnectedInterface = {.Port = search.PortName, .Version = QString::fromLatin1(search.Version).trimmed()};
  }
  // A search after this connection is lost tells everything again.
  PortProblemsTold = found ? QHash<QString, TPortProblem>() : problems;
  return found;
}
