// Finding the U380-4K: every initTimer tick tries the candidate ports until one
// answers "v" with the model name, then switches the encoder on and hands over to
// the main loop. While nothing answers the window stays collapsed to its header.

#include "link/Discovery.h"
#include "link/PortList.h"
#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/UserMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QTimer>

namespace {

const QString SearchingText = QStringLiteral("Searching for interface");
const QString SearchingDotsText = QStringLiteral("Searching for interface.....");

}  // namespace

void TMainForm::initTimerTimer() {
  initTimer->stop();
  LoopTimer->stop();
  // A recording goes on when the same encoder is found again; its file shows the gap.
  MarkRecordingInterfaceLost();

  // Switching the supply off talks to the old port, which may be gone by now; the
  // result label then shows the error.
  rgEncoderPower->setItemIndex(1);
  if (InterfacePort != InvalidPortHandle) ClosePort(InterfacePort);

  lblInterfaceVer->setText(lblInterfaceVer->text() == SearchingText ? SearchingDotsText : SearchingText);
  lblComPort->clear();

  const bool found = FindInterface();
  lblSearchHint->setVisible(!found);
  lblLinkCounters->setVisible(found);
  if (found) {
    qInfo().noquote() << QStringLiteral("Interface found on %1: %2")
                             .arg(lblComPort->text(), lblInterfaceVer->text().trimmed());
    if (IsOldInterfaceVersion(lblInterfaceVer->text().toLatin1()))
      ShowUserMessage(this, QStringLiteral("Old interface version with faulty behaviour! "
                                           "Please return to KVT for reprogramming."));
    if (InterfaceConnectedBefore) CountReconnect();
    InterfaceConnectedBefore = true;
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

// The simulator's port, then --port or the platform's ports; the interface the user
// chose goes first.
QStringList TMainForm::PortsToSearch() const {
  QStringList ports = ExtraPorts + (OnlyPort.isEmpty() ? CandidatePorts() : QStringList{OnlyPort});
  if (!PreferredPort.isEmpty()) ports.prepend(PreferredPort);
  ports.removeDuplicates();
  return ports;
}

// Every other port is tried too, so that the page can offer another interface that
// answers.
bool TMainForm::FindInterface() {
  const TInterfaceSearch search =
      SearchInterface(PortsToSearch(), TSearchExtent::EveryInterface, [this](const QString &port) {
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
      qInfo().noquote() << PortProblemText(probe.Port, *probe.Problem, probe.Reply, probe.Holders);
  }
  const bool found = search.Port != InvalidPortHandle;
  if (found) {
    InterfacePort = search.Port;
    lblComPort->setText(search.PortName);
    lblInterfaceVer->setText(QString::fromLatin1(search.Version));
    ConnectedInterface = {.Port = search.PortName, .Version = QString::fromLatin1(search.Version).trimmed()};
    ShowInterfaceChoice(InterfacePorts(search));
  } else {
    ShowSearchHint(search.Probes);
  }
  // A search after this connection is lost tells everything again.
  PortProblemsTold = found ? QHash<QString, TPortProblem>() : problems;
  return found;
}

// Why no port was the interface, port by port, in the header a collapsed window
// shows: the fix for a port this user may not open, who holds one in use.
void TMainForm::ShowSearchHint(const std::vector<TPortProbe> &probes) {
  QStringList lines;
  bool anyDevice = false;
  for (const TPortProbe &probe : probes) {
    if (!probe.Problem) continue;
    anyDevice = anyDevice || *probe.Problem != TPortProblem::NotFound;
    lines << PortProblemText(probe.Port, *probe.Problem, probe.Reply, probe.Holders);
  }
  if (!anyDevice) lines.prepend(QStringLiteral("No USB serial device found."));
  lblSearchHint->setText(lines.join(QLatin1Char('\n')));
  lblSearchHint->setToolTip(lblSearchHint->text());
}

void TMainForm::ShowInterfaceChoice(const QStringList &interfaces) {
  const QSignalBlocker quiet(cmbInterfacePort);
  cmbInterfacePort->clear();
  cmbInterfacePort->addItems(interfaces);
  cmbInterfacePort->setCurrentText(lblComPort->text());
  cmbInterfacePort->setEnabled(interfaces.size() > 1);
}

// The link moves at once: the supply goes off on the old interface, which is closed,
// and the search starts from the chosen one.
void TMainForm::cmbInterfacePortChange() {
  const QString chosen = cmbInterfacePort->currentText();
  if (chosen.isEmpty() || chosen == lblComPort->text() || OperationRunning()) return;
  PreferredPort = chosen;
  initTimerTimer();
}
