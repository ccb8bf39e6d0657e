// The "Direct registers" page against the simulator: identification of every
// encoder kind as the main loop runs it, what it derives and shows, the firmware
// check, failures, and the hand-written key and command registers.

#include "SimulatedWindow.h"

#include "logic/Colors.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

// Each private slot runs as one test, and QtTest feeds every row of a slot ending in _data to the
// slot of the same name without that suffix.
class TestDirectRegisters : public QObject {
  Q_OBJECT

 private slots:
  void identifiesMakersEncoders_data();
  void identifiesMakersEncoders();
  void showsStandardRegisters();
  void deviceIdKindTakesItsFrameLengths();
  void foreignEncoderKeepsThePages();
  void gatesControlsByFirmware();
  void reportsUnsupportedFirmware();
  void failedReadReportsAndSearchesOnlyWhenPortIsGone();
  void terminalNamesOnlyAnIdentifiedEncoder();
  void writesKeyAndCommand_data();
  void writesKeyAndCommand();
};

namespace {

// Changes a register in RAM and in non-volatile memory, so a power-on keeps it.
void SetRegister(sim::Model &model, int bank, int address, quint8 value) {
  model.setReg(bank, address, value);
  model.setStoredReg(bank, address, value);
}

}  // namespace

// QTEST compares each value with the column of the same name, so each column's type must match the
// value compared with it. Float columns go through QtTest's fuzzy float comparison, so the
// diameter and air-gap values need not be exact to the last bit.
void TestDirectRegisters::identifiesMakersEncoders_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("family");
  QTest::addColumn<QList<int>>("tabs");
  QTest::addColumn<QString>("unit");
  QTest::addColumn<int>("clock");
  QTest::addColumn<int>("codeLength");
  QTest::addColumn<float>("diameter");
  QTest::addColumn<float>("k");
  QTest::addColumn<float>("n");
  QTest::addColumn<QString>("magnet");

  // The three nivux profiles share one set of visible page indexes, while dravo and zt each show
  // their own.
  const QList<int> nivux{0, 1, 2, 3, 6, 7, 9};
  QTest::newRow("nivux") << "nivux" << 2 << nivux << "deg" << 64 << 7 << 42.1f << -83.55634f << 846.1f << "";
  QTest::newRow("nivux-v1") << "nivux-v1" << 1 << nivux << "deg" << 64 << 8 << 72.8f << -71.61973f << 682.0f
                            << "";
  QTest::newRow("nivux-b2") << "nivux-b2" << 3 << nivux << "deg" << 64 << 9 << 143.398f << -71.61973f
                            << 730.0f << "";
  // Dravo is the only row with a non-empty magnet text, and it shares the 72 MHz clock with zt,
  // unlike the 64 MHz of the nivux profiles.
  QTest::newRow("dravo") << "dravo" << 4 << QList<int>{0, 1, 2, 3, 9, 11, 12} << "deg" << 72 << 8 << 57.3f
                         << -71.61973f << 682.0f << "12";
  // The zt row is the only one with "mm" as its unit, and the branch at the end of the test checks
  // its 25/10000 ratio instead of 360.
  QTest::newRow("zt") << "zt" << 5 << QList<int>{0, 1, 2, 3, 6, 7} << "mm" << 72 << 5 << 1.0f << -119.36621f
                      << 1236.0f << "";
}

void TestDirectRegisters::identifiesMakersEncoders() {
  QFETCH(QString, profile);
  TSimulatedWindow rig(profile.toStdString());
  // The catcher exists before identification, so any message raised while identifying is recorded,
  // and the list must stay empty.
  TMessageCatcher messages;
  QVERIFY(rig.identify());
  const TMainForm &window = rig.window;

  // The brace conversion gives the family the int type of its column.
  QTEST(int{EncoderFamily}, "family");
  QTEST(VisibleTabs(window.Page), "tabs");
  QTEST(window.edUnit->text(), "unit");
  QTEST(window.EncClockMhz, "clock");
  QTEST(window.EncDolzinaKode, "codeLength");
  QTEST(window.PremerKodeRinga, "diameter");
  QTEST(window.AirGapK, "k");
  QTEST(window.AirGapN, "n");
  QTEST(window.TipMagnetaDravo, "magnet");
  QCOMPARE(window.lblManufIDTxt->text(), QString("KVT"));
  QCOMPARE(window.pnlKvtIdent->text(), EncoderSignature.KVT_PartNumber);
  QCOMPARE(window.pnlEncoderFWrev->text(), EncoderSignature.KVT_FWverStr);
  QVERIFY(!EncoderSignature.KVT_PartNumber.isEmpty());
  // The serial label ends with the same firmware text as the panel, and the dravo serial label
  // must match it exactly.
  QVERIFY(window.lblNivUXSerial->text().endsWith("\r\nFirmware: " + EncoderSignature.KVT_FWverStr));
  QCOMPARE(window.lblDravoSerial->text(), window.lblNivUXSerial->text());
  QCOMPARE(window.lblStatus->text(), QString("Comm OK"));
  QCOMPARE(messages.texts, QStringList());
  if (EncoderFamily == FamilyZT) {
    QCOMPARE(window.seNominator->value(), 25);
    QCOMPARE(window.seDenominator->value(), 10000);
  } else {
    QCOMPARE(window.seNominator->value(), 360);
  }
}

// Only connect runs here, not identify, so every panel checked below is filled by the button's own
// read of the standard registers.
void TestDirectRegisters::showsStandardRegisters() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.connect());
  TMainForm &window = rig.window;
  window.btnReadDirect->click();

  QCOMPARE(window.pnl0x42->text(), QString("0x62"));
  QCOMPARE(window.lbl0x42->text(), QString("Profile BP3"));
  QCOMPARE(window.pnl0x41->text(), QString("0x28"));
  QCOMPARE(window.pnl0x43->text(), QString("0x1F"));  // 12 + 19 bits
  QCOMPARE(window.lbl0x43->text(), QString("SCD Length = 31"));
  QCOMPARE(window.pnl0x7E->text(), QString("0x4B56 = \"VK\""));
  // The serial number is the base-36 serial text read as a number.
  QCOMPARE(window.pnl0x44->text(), QString("0x1B3DA282"));
  QCOMPARE(window.lblNivUXSerial->text(),
           QString("Serial BiSS: 0x1B3DA282\r\nSerial decoded: 7K3M2Q\r\nFirmware: 2.5.8.9570"));
  QCOMPARE(window.pnlKvtSerial->text(), QString("7K3M2Q"));
  QCOMPARE(window.pnlKvtExtSerial->text(), QString("NX24-000731-A01B"));
  // After the button's read the status ends in "\r\n", unlike the plain "Comm OK" that
  // identification leaves.
  QCOMPARE(window.lblStatus->text(), QString("Comm OK\r\n"));
  QCOMPARE(window.lblStatus->color(), Colors::LightGreen);
}

// The device-ID kind takes its multiturn and singleturn frame lengths, 12 and 13, from
// identification, and only the first three pages stay visible.
void TestDirectRegisters::deviceIdKindTakesItsFrameLengths() {
  TSimulatedWindow rig("devid");
  QVERIFY(rig.identify());
  QCOMPARE(EncoderFamily, FamilyDeviceId);
  QCOMPARE(rig.window.sePosMTlen->value(), 12);
  QCOMPARE(rig.window.sePosSTlen->value(), 13);
  QCOMPARE(VisibleTabs(rig.window.Page), (QList<int>{0, 1, 2}));
  QCOMPARE(rig.window.lblStatus->text(), QString("Comm OK"));
}

void TestDirectRegisters::foreignEncoderKeepsThePages() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // The page set and the air-gap factor are saved before the foreign ID appears, so the checks
  // below can prove the unknown maker leaves both alone.
  const QList<int> tabs = VisibleTabs(window.Page);
  const float k = window.AirGapK;

  // Another maker's ID appears in the fixed registers.
  rig.setModel([](sim::Model &m) {
    // The maker ID sits in bank 0 at 0x7E and 0x7F, written to both copies.
    SetRegister(m, 0, 0x7E, 0x69);
    SetRegister(m, 0, 0x7F, 0x43);
  });
  window.btnReadDirect->click();
  QCOMPARE(window.lblManufIDTxt->text(), QString("unknown"));
  QCOMPARE(EncoderFamily, FamilyUnknown);
  QCOMPARE(VisibleTabs(window.Page), tabs);
  QCOMPARE(window.AirGapK, k);
  QVERIFY(window.lblStatus->text().startsWith("Comm OK"));
  // Only the part-number panel is emptied for an unknown maker.
  QCOMPARE(window.pnlKvtIdent->text(), QString());
}

// The first half checks the controls that firmware 2.3.8.2589 enables and disables, and the second
// half shows that a newer build number changes the gating after a fresh read.
void TestDirectRegisters::gatesControlsByFirmware() {
  // 2.3.8.2589: write protect and the multiturn arc, no persistent status, no
  // extended serial (minor below 5).
  TSimulatedWindow rig("nivux-v1");
  QVERIFY(rig.identify());
  const TMainForm &window = rig.window;
  QVERIFY(window.edAC_WriteProtect->isEnabled());
  QVERIFY(window.lbl_edAC_2E->isEnabled());
  QVERIFY(!window.lblAC_WriteProtect->isHidden());
  QVERIFY(window.edAC_MTarc->isEnabled());
  QVERIFY(window.lblAC_MTarc->isEnabled());
  QVERIFY(!window.cbNivUXShowPersistentStatus->isEnabled());
  QVERIFY(!window.pnlKvtExtSerial->isEnabled());
  QVERIFY(!window.lblEncoderExtSerial->isEnabled());

  // Build 9573 is past the write-protect range.
  rig.setModel([](sim::Model &m) {
    // The build number is split big-endian: 9573 >> 8 gives 37 at 0x39 and 9573 & 0xFF gives 101
    // at 0x3A, and the read puts them back together as 9573.
    SetRegister(m, 0, 0x39, 9573 >> 8);
    SetRegister(m, 0, 0x3A, 9573 & 0xFF);
  });
  rig.window.btnReadDirect->click();
  QCOMPARE(EncoderSignature.KVT_FWverSVN, 9573u);
  QVERIFY(!window.edAC_WriteProtect->isEnabled());
  QVERIFY(window.lblAC_WriteProtect->isHidden());
  QVERIFY(window.cbNivUXShowPersistentStatus->isEnabled());
}

void TestDirectRegisters::reportsUnsupportedFirmware() {
  TSimulatedWindow rig("nivux");
  // Version 2.4.0: minor and comm are compared on their own.
  rig.setModel([](sim::Model &m) {
    SetRegister(m, 0, 0x31, 0);
    SetRegister(m, 0, 0x32, 4);
    SetRegister(m, 0, 0x33, 0);
    SetRegister(m, 0, 0x34, 0);
  });
  TMessageCatcher messages;
  QVERIFY(rig.identify());
  QCOMPARE(
      messages.texts,
      QStringList{"FW version of the encoder (2.4.0.9570) is not compatible with this software version."});
  // The warning does not stop identification, and the family stays NivUX.
  QCOMPARE(EncoderFamily, FamilyNivUX);
}

void TestDirectRegisters::failedReadReportsAndSearchesOnlyWhenPortIsGone() {
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // The main loop is stopped so that no tick reads in between and changes the status or the timers
  // checked below.
  window.LoopTimer->stop();

  // With the encoder silent but the port still there, the read reports a BiSS timeout and does not
  // start the search timer.
  rig.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
  window.btnReadDirect->click();
  QVERIFY(window.lblStatus->text().startsWith("Error\r\nBiSS Timeout"));
  QCOMPARE(window.lblStatus->color(), Colors::LightRed);
  QVERIFY(!window.EncoderConnected);
  QVERIFY(!window.initTimer->isActive());

  // Only once the port itself is gone does a failed read start the search timer.
  rig.server.unplug();
  window.btnReadDirect->click();
  QVERIFY(window.lblStatus->text().startsWith("Error\r\n"));
  QVERIFY(window.initTimer->isActive());
}

void TestDirectRegisters::terminalNamesOnlyAnIdentifiedEncoder() {
  {
    TSimulatedWindow rig("nivux");
    TTerminalLines terminal;
    QVERIFY(rig.identify());
    QCOMPARE(terminal.containing("Encoder identified: "),
             QStringList{"Encoder identified: " + EncoderSignature.KVT_PartNumber + " (family 2)"});
  }
  // A bad identity checksum must produce no "identified" line, and exactly one failure line that
  // names the checksum.
  TSimulatedWindow rig("nivux-b2", sim::Faults{.badIdentityChecksum = true});
  TTerminalLines terminal;
  rig.identify();
  QCOMPARE(terminal.containing("Encoder identified"), QStringList());
  const QStringList failed = terminal.containing("identification failed");
  QCOMPARE(failed.size(), 1);
  QVERIFY(failed.first().contains("Checksum failed"));
}

// An accepted entry is sent as "Ws", then the value as three decimal digits, then ":072", which is
// register 0x48 in decimal. For example 0x1F and 31 both give "Ws031:072", and 0xB7 gives 183.
void TestDirectRegisters::writesKeyAndCommand_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("command");  // empty: refused, nothing sent

  QTest::newRow("hexadecimal with blanks") << " 0x1F "
                                           << "Ws031:072";
  QTest::newRow("decimal") << "31"
                           << "Ws031:072";
  QTest::newRow("key") << "0xB7"
                       << "Ws183:072";
  // The rejected rows cover a value above 255, text that is not a number, an empty entry and a
  // prefix in the wrong place.
  QTest::newRow("too large") << "256"
                             << "";
  QTest::newRow("not a number") << "abc"
                                << "";
  QTest::newRow("empty") << ""
                         << "";
  QTest::newRow("mistyped prefix") << "990x1"
                                   << "";
}

void TestDirectRegisters::writesKeyAndCommand() {
  QFETCH(QString, text);
  QFETCH(QString, command);
  TSimulatedWindow rig("nivux");
  QVERIFY(rig.identify());
  TMainForm &window = rig.window;
  // A marker text and the current colour are kept, so the test can prove a refused entry leaves
  // the status untouched and that neither outcome changes the colour.
  window.lblStatus->setText("before");
  const QColor colour = window.lblStatus->color();
  window.ed0x48->setText(text);

  TMessageCatcher messages;
  // Logging is switched on only around the click, so CommLog holds only this write's traffic.
  LogCommsEnabled = true;
  CommLog.clear();
  window.btn0x48wr->click();
  LogCommsEnabled = false;

  QCOMPARE(window.lblStatus->color(), colour);
  QVERIFY(window.EncoderConnected);
  if (command.isEmpty()) {
    // A refused entry sends nothing, shows exactly one message naming the 0 to 255 range, and
    // keeps the marker text.
    QCOMPARE(CommLog, QString());
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().contains("0 to 255"));
    QCOMPARE(window.lblStatus->text(), QString("before"));
  } else {
    // The written command must be the first line sent.
    QVERIFY(CommLog.startsWith("TX:" + command + "\r\n"));
    QCOMPARE(messages.texts, QStringList());
    QCOMPARE(window.lblStatus->text(), QString("Write OK\r\n"));
  }
}

// QTEST_MAIN supplies main and runs the slots. The moc include builds the Q_OBJECT metadata of a
// class declared in this .cpp file.
QTEST_MAIN(TestDirectRegisters)
#include "tst_directregisters.moc"
