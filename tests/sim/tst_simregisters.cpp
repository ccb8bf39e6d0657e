// Banks, non-volatile memory, key and commands, write protection and the persistent
// status, driven through the interface's commands.
#include "SimTalk.h"

#include <QtTest>

namespace {

std::string select(int bank) { return write_command(0x40, bank); }
std::string command(int code) { return write_command(0x48, 0xB7) + write_command(0x49, code); }
const std::string kPowerCycle = "FN";

int read_one(sim::Model &model, int address) {
  const std::vector<int> bytes = read_bytes(model, address, 1);
  return bytes.empty() ? -1 : bytes[0];
}

}  // namespace

class TestSimRegisters : public QObject {
  Q_OBJECT
 private slots:
  void bankSelection_data();
  void bankSelection();
  void debugBanksOpenAfterUnlock();
  void savedOnlyAfterKeyAndCommand_data();
  void savedOnlyAfterKeyAndCommand();
  void writeProtection_data();
  void writeProtection();
  void persistentStatus_data();
  void persistentStatus();
  void factoryReset();
  void selfCalibrationBusy();
};

void TestSimRegisters::bankSelection_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("bank");
  QTest::addColumn<int>("readBack");
  QTest::newRow("existing bank") << "nivux" << 41 << 41;
  QTest::newRow("user bank") << "nivux" << 55 << 55;
  QTest::newRow("missing bank keeps previous") << "nivux" << 2 << 1;
  QTest::newRow("bank 2 of family 3") << "nivux-b2" << 2 << 2;
  QTest::newRow("debug bank while locked") << "nivux" << 223 << 1;
}

void TestSimRegisters::bankSelection() {
  QFETCH(QString, profile);
  QFETCH(int, bank);
  QFETCH(int, readBack);
  sim::Model model(profile.toStdString());
  talk(model, select(1));
  QCOMPARE(talk(model, select(bank)), std::string("0\r"));
  QCOMPARE(read_one(model, 0x40), readBack);
  QCOMPARE(model.selectedBank(), readBack);
}

void TestSimRegisters::debugBanksOpenAfterUnlock() {
  sim::Model nivux("nivux");
  talk(nivux,
       write_command(0x48, 0xB7) + write_command(0x48, 0xA9) + write_command(0x49, 0xF4) + select(223));
  QCOMPARE(read_one(nivux, 0x40), 223);
  talk(nivux, kPowerCycle + select(223));
  QCOMPARE(read_one(nivux, 0x40), 0);  // locked again after power-on

  sim::Model family3("nivux-b2");  // family 3 needs no second key
  talk(family3, command(0xF4) + select(225));
  QCOMPARE(read_one(family3, 0x40), 225);
}

void TestSimRegisters::savedOnlyAfterKeyAndCommand_data() {
  QTest::addColumn<int>("bank");
  QTest::addColumn<QString>("save");  // what follows the write, before the power cycle
  QTest::addColumn<bool>("kept");
  QTest::newRow("configuration, not saved") << 0 << "" << false;
  QTest::newRow("configuration saved") << 0 << "63" << true;
  QTest::newRow("configuration, command without key") << 0 << "no key" << false;
  QTest::newRow("configuration, user save") << 0 << "75" << false;
  QTest::newRow("error map saved") << 8 << "63" << true;
  QTest::newRow("user memory saved") << 50 << "75" << true;
  QTest::newRow("user memory, configuration save") << 50 << "63" << false;
}

void TestSimRegisters::savedOnlyAfterKeyAndCommand() {
  QFETCH(int, bank);
  QFETCH(QString, save);
  QFETCH(bool, kept);
  sim::Model model("nivux");
  const int before = model.reg(bank, 0x05);
  QCOMPARE(talk(model, select(bank) + write_command(0x05, 0x5A)), std::string("0\r0\r"));
  QCOMPARE(read_one(model, 0x05), 0x5A);  // RAM takes the write at once
  if (save == "no key")
    talk(model, write_command(0x49, 0x63));
  else if (!save.isEmpty())
    talk(model, command(save.toInt(nullptr, 16)));
  talk(model, kPowerCycle + select(bank));
  QCOMPARE(read_one(model, 0x05), kept ? 0x5A : before);
  if (bank == 0) {  // the encoder keeps its configuration checksum
    unsigned sum = 0;
    for (const int byte : read_bytes(model, 0, 63)) sum += static_cast<unsigned>(byte);
    QCOMPARE(read_one(model, 0x3F), int(sum & 0xFF));
  }
}

void TestSimRegisters::writeProtection_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("configBank");
  QTest::addColumn<int>("protectRegister");
  QTest::newRow("nivux") << "nivux" << 0 << 0x2E;
  QTest::newRow("dravo") << "dravo" << 0 << 0x2E;
  QTest::newRow("family 3") << "nivux-b2" << 3 << 0x3E;
}

// Any value other than 0xC6, once saved, locks the configuration for good; user memory
// stays writable.
void TestSimRegisters::writeProtection() {
  QFETCH(QString, profile);
  QFETCH(int, configBank);
  QFETCH(int, protectRegister);
  sim::Model model(profile.toStdString());
  talk(model, select(configBank));
  QCOMPARE(read_one(model, protectRegister), 0xC6);

  QCOMPARE(talk(model, write_command(protectRegister, 0x00)), std::string("0\r"));
  QCOMPARE(talk(model, write_command(0x01, 0x11)), std::string("0\r"));  // not saved yet: still open
  talk(model, command(0x63) + kPowerCycle + select(configBank));
  QVERIFY(model.configurationLocked());
  QCOMPARE(talk(model, write_command(0x01, 0x22)), std::string("1\r"));
  QCOMPARE(talk(model, write_command(protectRegister, 0xC6)), std::string("1\r"));
  QCOMPARE(talk(model, "Wbf00:001Wcn01:001"), std::string("0\r1\r"));
  talk(model, command(0x72) + kPowerCycle + select(configBank));  // not even a factory reset opens it
  QCOMPARE(read_one(model, 0x01), 0x11);
  QVERIFY(model.configurationLocked());
  QCOMPARE(talk(model, select(48) + write_command(0x01, 0x22)), std::string("0\r0\r"));
}

void TestSimRegisters::persistentStatus_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("bank");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("width");
  QTest::newRow("16-bit, bank 0") << "nivux" << 0 << 0x2C << 2;
  QTest::newRow("32-bit at 0x58") << "nivux-b2" << 0 << 0x58 << 4;
}

void TestSimRegisters::persistentStatus() {
  QFETCH(QString, profile);
  QFETCH(int, bank);
  QFETCH(int, address);
  QFETCH(int, width);
  sim::Model model(profile.toStdString());
  const auto persistent = [&] {
    talk(model, select(bank));
    unsigned value = 0;
    for (const int byte : read_bytes(model, address, width)) value = value << 8 | static_cast<unsigned>(byte);
    return value;
  };
  model.setStatusWord(0x4001);
  model.setStatusWord(0x0020);
  QCOMPARE(read_bytes(model, 0x4A, width).back(), 0x20);  // the live word shows only the present bits
  QCOMPARE(persistent(), 0x4021u);
  talk(model, kPowerCycle);
  QCOMPARE(persistent(), 0x4021u);
  model.setStatusWord(0);
  talk(model, command(0x62));
  QCOMPARE(persistent(), 0u);
}

void TestSimRegisters::factoryReset() {
  sim::Model model("nivux");
  const int filter = model.reg(0, 0x07);
  talk(model, select(0) + write_command(0x07, 0x99) + write_command(0x18, 3) + select(50) +
                  write_command(0, 7) + command(0x63) + command(0x75));
  talk(model, command(0x72) + kPowerCycle + select(0));
  QCOMPARE(read_one(model, 0x07), filter);
  QCOMPARE(read_one(model, 0x18), 10);
  talk(model, select(50));
  QCOMPARE(read_one(model, 0x00), 7);  // user memory is not the factory's
}

// While it calibrates itself the encoder answers no register access; afterwards the
// procedure counter has moved on.
void TestSimRegisters::selfCalibrationBusy() {
  double now = 50.0;
  sim::Model model("nivux");
  model.setClock([&] { return now; });
  const int counter = read_one(model, 0x52) & 3;
  QCOMPARE(talk(model, command(0x41)), std::string("0\r0\r"));
  QCOMPARE(talk(model, "R01:082"), std::string("3\r"));
  QCOMPARE(talk(model, write_command(0x40, 0)), std::string("3\r"));
  QVERIFY(talk(model, "4") != "TIMEOUT\r");
  now += 2.5;
  QCOMPARE(read_one(model, 0x52) & 3, (counter + 1) & 3);
}

QTEST_APPLESS_MAIN(TestSimRegisters)
#include "tst_simregisters.moc"
