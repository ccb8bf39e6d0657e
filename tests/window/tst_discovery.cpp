// Finding the interface, the state a connection starts from, and the link settings
// of the "Interface Settings" page.

#include "FormInternals.h"
#include "SimulatedWindow.h"

#include "logic/Colors.h"

#include <QComboBox>
#include <QFileInfo>
#include <QSerialPort>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>

#include <unistd.h>

class TestDiscovery : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IsolateFromRealPorts(); }
  void searchesCollapsedWithoutInterface();
  void skipsPortsThatAreNotTheInterface();
  void staleReplyOfAnEarlierSessionIsDiscarded();
  void tellsOnceWhyEachPortIsNotTheInterface();
  void connectionStartsFromAFreshEncoderState();
  void warnsAboutTheOldInterface();
  void frequencyFollowsTheTypedText();
  void dataLengthSendsOnlyOneDigit();
  void failedLinkCommandShowsTheStatus();
  void userSwitchesToAnotherInterface();
  void givenPortIsTheOnlyOneSearched();
};

namespace {

int CollapsedHeight(const TMainForm &window) {
  return window.pnl1Top->height() + window.pnl2Mid->height() + 15;
}

// The commands sent since the log was last emptied.
QStringList SentCommands() {
  QStringList commands;
  for (const QString &line : CommLog.split(QStringLiteral("\r\n")))
    if (line.startsWith(QLatin1String("TX:"))) commands << line.mid(3);
  return commands;
}

}  // namespace

void TestDiscovery::searchesCollapsedWithoutInterface() {
  TMainForm window;
  window.initTimer->stop();
  window.ExtraPorts = {QStringLiteral("/nonexistent/ttyACM9")};

  const QStringList expected{"Searching for interface", "Searching for interface.....",
                             "Searching for interface"};
  for (const QString &text : expected) {
    window.initTimerTimer();
    QCOMPARE(window.lblInterfaceVer->text(), text);
    QCOMPARE(window.height(), CollapsedHeight(window));
    QVERIFY(window.initTimer->isActive());
    QVERIFY(!window.LoopTimer->isActive());
    QCOMPARE(InterfacePort, InvalidPortHandle);
  }
  // The tests' own LUMIVATRA_PORTS names a port that does not exist either.
  QCOMPARE(window.lblSearchHint->text().split('\n'),
           (QStringList{"No USB serial device found.", "/nonexistent/ttyACM9: not found",
                        "/nonexistent/lumivatra-test-port: not found"}));
  QVERIFY(window.lblSearchHint->isVisibleTo(&window));
}

void TestDiscovery::skipsPortsThatAreNotTheInterface() {
  // A device that answers "v" with something else is closed again and the search goes on.
  sim::Faults garbage;
  garbage.garbageProbability = 1.0;
  sim::PtyServer stranger(sim::Options{.profile = "nivux", .faults = garbage});
  QVERIFY(stranger.start());

  TSimulatedWindow rig("nivux");
  rig.window.ExtraPorts = {QStringLiteral("/nonexistent/ttyACM9"),
                           QString::fromStdString(stranger.portPath()), rig.port()};
  QVERIFY(rig.connect());
  QCOMPARE(rig.window.lblComPort->text(), rig.port());
  QVERIFY(rig.window.lblInterfaceVer->text().startsWith("U380-4K"));
}

void TestDiscovery::tellsOnceWhyEachPortIsNotTheInterface() {
  sim::PtyServer stranger(sim::Options{.profile = "nivux", .faults = {.garbageProbability = 1.0}});
  QVERIFY(stranger.start());
  TSimulatedWindow rig("nivux");
  TPortHandle holder = OpenPort(rig.port());  // another program holds the interface
  QVERIFY(holder != InvalidPortHandle);
  const QString missing = QStringLiteral("/nonexistent/ttyACM9");
  const QString strangerPort = QString::fromStdString(stranger.portPath());
  rig.window.ExtraPorts = {missing, strangerPort, rig.port()};

  TTerminalLines terminal;
  for (int tick = 0; tick < 3; ++tick) QVERIFY(!rig.connect());
  QCOMPARE(terminal.containing(missing), QStringList{missing + ": not found"});
  // This test program holds the port, and the system tells which process that is.
  // The system names this program by its first 15 characters.
  const QString inUse =
      QStringLiteral("%1: in use by %2 (process %3)")
          .arg(rig.port(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15))
          .arg(QCoreApplication::applicationPid());
  QCOMPARE(terminal.containing(rig.port()), QStringList{inUse});
  const QStringList answered = terminal.containing(strangerPort);
  QCOMPARE(answered.size(), 1);
  QVERIFY(answered.first().startsWith(strangerPort + ": answered '"));
  QVERIFY(answered.first().endsWith("', not a U380-4K"));
  // The window tells the same, port by port, for a launcher has no terminal.
  QVERIFY(rig.window.lblSearchHint->isVisibleTo(&rig.window));
  const QStringList hint = rig.window.lblSearchHint->text().split('\n');
  QCOMPARE(hint.size(), 4);
  QCOMPARE(hint[0], missing + ": not found");
  QVERIFY(hint[1].startsWith(strangerPort + ": answered '"));  // its latest garbage
  QCOMPARE(hint[2], inUse);
  QCOMPARE(hint[3], QStringLiteral("/nonexistent/lumivatra-test-port: not found"));

  ClosePort(holder);
  QVERIFY(rig.connect());
  QVERIFY(!rig.window.lblSearchHint->isVisibleTo(&rig.window));
}

void TestDiscovery::staleReplyOfAnEarlierSessionIsDiscarded() {
  TSimulatedWindow rig("nivux");
  // An earlier session asked for a position and closed the port before the reply came.
  TPortHandle earlier = OpenPort(rig.port());
  QVERIFY(earlier != InvalidPortHandle);
  QVERIFY(::write(earlier->handle(), "4", 1) == 1);
  QThread::msleep(100);  // no event loop: the reply stays in the port, unread
  ClosePort(earlier);

  QVERIFY(rig.connect());
  QVERIFY(rig.window.lblInterfaceVer->text().startsWith("U380-4K"));
  // Every later reply belongs to its own command.
  rig.tick();
  QVERIFY(rig.window.EncoderConnected);
  QCOMPARE(rig.window.lblStatus->text(), QString("Comm OK"));
}

void TestDiscovery::connectionStartsFromAFreshEncoderState() {
  TSimulatedWindow rig("nivux");
  TMainForm &window = rig.window;
  // Leftovers of an earlier encoder.
  TFormInternals(window).SelfCalCounterStart() = 7;
  TFormInternals(window).EncCycSample().fill(3);
  TFormInternals(window).DebugView().MISovojnicaMax.fill(5);
  TFormInternals(window).DebugView().MISovojnicaMin.fill(5);
  TFormInternals(window).EncoderResolution() = 0.5;
  window.EncClockMhz = 64;
  window.EncDolzinaKode = 9;
  TFormInternals(window).WAR_DisconnectCounter() = 4;
  TFormInternals(window).Encoder_Status_delay() = 0x80;
  window.EncoderConnected = true;
  EdsProfileBank = UserBankStart = UserBankEnd = 41;
  EdsDataLength = 31;
  EncoderSignature.EDS_Common_bank_num = 40;
  EncoderSignature.SCD_DataLength = 31;
  window.SelectPage(window.TabEDS);
  LogCommsEnabled = true;
  CommLog.clear();

  QVERIFY(rig.connect());
  LogCommsEnabled = false;

  QCOMPARE(SentCommands(), (QStringList{"v", "N"}));
  QCOMPARE(window.rgEncoderPower->itemIndex(), 0);
  QVERIFY(!window.lblEncoderPowerResult->text().startsWith("Error"));
  QCOMPARE(window.height(), window.DesignHeight);
  QCOMPARE(VisibleTabs(window.Page), (QList<int>{0, 1, 2}));
  QVERIFY(window.IsPageShown(window.TabRegDirect));
  QVERIFY(window.LoopTimer->isActive());
  QVERIFY(!window.initTimer->isActive());

  QCOMPARE(TFormInternals(window).SelfCalCounterStart(), 0u);
  for (const quint16 sample : TFormInternals(window).EncCycSample()) QCOMPARE(sample, quint16{0xFFFF});
  // The sensor envelope starts over, so the next debug read sets it.
  for (const qint8 bound : TFormInternals(window).DebugView().MISovojnicaMax) QCOMPARE(bound, qint8{-128});
  for (const qint8 bound : TFormInternals(window).DebugView().MISovojnicaMin) QCOMPARE(bound, qint8{127});
  QCOMPARE(TFormInternals(window).EncoderResolution(), 1.0);
  QCOMPARE(window.EncClockMhz, 72);
  QCOMPARE(window.EncDolzinaKode, 7);
  QCOMPARE(TFormInternals(window).WAR_DisconnectCounter(), 0);
  QCOMPARE(TFormInternals(window).Encoder_Status_delay(), quint16{0});
  QVERIFY(!window.EncoderConnected);
  QCOMPARE(EdsProfileBank, NoBank);
  QCOMPARE(UserBankStart, NoBank);
  QCOMPARE(UserBankEnd, NoBank);
  QCOMPARE(EdsDataLength, quint8{0});
  QCOMPARE(EncoderSignature.EDS_Common_bank_num, NoBank);
  QCOMPARE(EncoderSignature.SCD_DataLength, quint8{0});
}

void TestDiscovery::warnsAboutTheOldInterface() {
  sim::Faults old;
  old.oldInterfaceVersion = true;
  TSimulatedWindow rig("nivux", old);
  TMessageCatcher messages;
  QVERIFY(rig.connect());
  QCOMPARE(
      messages.texts,
      QStringList{"Old interface version with faulty behaviour! Please return to KVT for reprogramming."});
  // The connection goes on: the supply is switched on and the main loop runs.
  QCOMPARE(rig.window.rgEncoderPower->itemIndex(), 0);
  QVERIFY(rig.window.LoopTimer->isActive());
}

void TestDiscovery::frequencyFollowsTheTypedText() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.connect());
  QSpinBox *frequency = rig.window.seFrequency;
  frequency->selectAll();
  LogCommsEnabled = true;
  CommLog.clear();
  QTest::keyClicks(frequency, "12");
  LogCommsEnabled = false;
  QCOMPARE(SentCommands(), (QStringList{"M01", "M12"}));
  QVERIFY(!rig.window.lblFrequencyResult->text().startsWith("Error"));
  QVERIFY(!rig.window.lblFrequencyResult->text().isEmpty());
}

void TestDiscovery::dataLengthSendsOnlyOneDigit() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.connect());
  QSpinBox *length = rig.window.seDataLength;
  length->setEnabled(true);
  length->setValue(8);
  LogCommsEnabled = true;
  CommLog.clear();
  length->setValue(5);
  LogCommsEnabled = false;
  QCOMPARE(SentCommands(), QStringList{"B5"});
  QVERIFY(!rig.window.lblDataLengthResult->text().startsWith("Error"));
}

void TestDiscovery::failedLinkCommandShowsTheStatus() {
  TMainForm window;
  window.initTimer->stop();
  window.rgEncoderPower->setItemIndex(0);
  QCOMPARE(window.lblEncoderPowerResult->text(), QString("Error -3"));
  window.seFrequency->setValue(7);
  QCOMPARE(window.lblFrequencyResult->text(), QString("Error -3"));
}

QTEST_MAIN(TestDiscovery)
#include "tst_discovery.moc"

// With two interfaces answering, the settings page offers the other; choosing it moves
// the link there, and later searches try it first.
void TestDiscovery::userSwitchesToAnotherInterface() {
  TSimulatedWindow rig("nivux");
  sim::PtyServer second(sim::Options{.profile = "dravo"});
  QVERIFY(second.start());
  const QString secondPort = QString::fromStdString(second.portPath());
  TMainForm &window = rig.window;
  window.ExtraPorts = {rig.port(), secondPort};
  QVERIFY(rig.connect());
  QCOMPARE(window.lblComPort->text(), rig.port());
  QCOMPARE(window.cmbInterfacePort->count(), 2);
  QVERIFY(window.cmbInterfacePort->isEnabled());

  window.cmbInterfacePort->setCurrentText(secondPort);
  QCOMPARE(window.lblComPort->text(), secondPort);
  QVERIFY(InterfacePort != InvalidPortHandle);
  QCOMPARE(window.cmbInterfacePort->currentText(), secondPort);
  TPortHandle first = OpenPort(rig.port());  // the first one is free again
  QVERIFY(first != InvalidPortHandle);
  ClosePort(first);

  QVERIFY(rig.connect());  // the link was lost and is searched again
  QCOMPARE(window.lblComPort->text(), secondPort);
}

// --port: that port is searched, neither the platform's nor LUMIVATRA_PORTS.
void TestDiscovery::givenPortIsTheOnlyOneSearched() {
  TSimulatedWindow rig("nivux");
  TMainForm &window = rig.window;
  window.ExtraPorts.clear();
  window.OnlyPort = rig.port();
  QVERIFY(rig.connect());
  QVERIFY(!window.cmbInterfacePort->isEnabled());

  qputenv("LUMIVATRA_PORTS", rig.port().toLocal8Bit());
  window.OnlyPort = QStringLiteral("/nonexistent/ttyACM7");
  QVERIFY(!rig.connect());
  QCOMPARE(window.lblSearchHint->text(),
           QStringLiteral("No USB serial device found.\n/nonexistent/ttyACM7: not found"));
  IsolateFromRealPorts();
}
