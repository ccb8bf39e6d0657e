// Banks, non-volatile memory, key and commands, write protection, the persistent
// status and user memory, driven through the interface's commands.
#include "SimTalk.h"

#include <QtTest>

class TestSimRegisters : public QObject {
  Q_OBJECT
 private slots:
  void bankSelection_data();
  void bankSelection();
  void savedOnlyAfterKeyAndCommand_data();
  void savedOnlyAfterKeyAndCommand();
  void writeProtection_data();
  void writeProtection();
  void persistentStatus_data();
  void persistentStatus();
  void userMemoryFaults();
};

void TestSimRegisters::bankSelection_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("lastBank");  // -1: the profile's own
  QTest::addColumn<int>("bank");
  QTest::addColumn<int>("readBack");
  QTest::newRow("existing bank") << "nivux" << -1 << 41 << 41;
  QTest::newRow("user bank") << "nivux" << -1 << 55 << 55;
  QTest::newRow("unused bank in the range") << "nivux" << -1 << 2 << 2;
  QTest::newRow("last bank") << "nivux" << -1 << 63 << 63;
  QTest::newRow("beyond the last keeps previous") << "nivux" << -1 << 64 << 1;
  QTest::newRow("last bank set") << "nivux" << 24 << 24 << 24;
  QTest::newRow("beyond the set last") << "nivux" << 24 << 25 << 1;
  QTest::newRow("named bank above the set last") << "nivux" << 24 << 40 << 40;
  QTest::newRow("every bank") << "nivux" << 127 << 127 << 127;
  QTest::newRow("bank 128") << "nivux" << 127 << 128 << 1;
  QTest::newRow("bank 2 of family 3") << "nivux-b2" << -1 << 2 << 2;
  QTest::newRow("debug bank while locked") << "nivux" << -1 << 223 << 1;
}

// Banks 0 to the last one are contiguous, as the all-banks export walks them; a refused
// selection keeps the previous bank, which register 0x40 reads back.
void TestSimRegisters::bankSelection() {
  QFETCH(QString, profile);
  QFETCH(int, lastBank);
  QFETCH(int, bank);
  QFETCH(int, readBack);
  sim::Variant variant;
  if (lastBank >= 0) variant.lastBank = lastBank;
  SimEncoder e(profile.toStdString(), {}, variant);
  e(select_bank(1));
  QCOMPARE(e(select_bank(bank)), std::string("0\r"));
  QCOMPARE(e.readOne(0x40), readBack);
  QCOMPARE(e.model.selectedBank(), readBack);
  if (readBack == bank) QCOMPARE(e.readBank(bank).size(), std::size_t{64});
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
  QTest::newRow("error map, not saved") << 8 << "" << false;
  QTest::newRow("user memory saved") << 50 << "75" << true;
  QTest::newRow("user memory, configuration save") << 50 << "63" << false;
}

void TestSimRegisters::savedOnlyAfterKeyAndCommand() {
  QFETCH(int, bank);
  QFETCH(QString, save);
  QFETCH(bool, kept);
  SimEncoder e("nivux");
  const int before = e.model.reg(bank, 0x05);
  QCOMPARE(e(select_bank(bank) + write_command(0x05, 0x5A)), std::string("0\r0\r"));
  QCOMPARE(e.readOne(0x05), 0x5A);  // RAM takes the write at once
  if (save == "no key")
    e(write_command(0x49, 0x63));
  else if (!save.isEmpty())
    e.command(save.toInt(nullptr, 16));
  e.powerCycle();
  const std::vector<int> bytes = e.readBank(bank);
  QCOMPARE(bytes[5], kept ? 0x5A : before);
  if (bank == 0) QCOMPARE(bytes[63], bank_sum(bytes));  // the encoder keeps its configuration checksum
}

void TestSimRegisters::writeProtection_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("configBank");
  QTest::addColumn<int>("protectRegister");
  QTest::newRow("nivux") << "nivux" << 0 << 0x2E;
  QTest::newRow("dravo") << "dravo" << 0 << 0x2E;
  QTest::newRow("family 3") << "nivux-b2" << 3 << 0x3E;
}

// Any value other than 0xC6, once saved, locks configuration and error map for good;
// user memory stays writable.
void TestSimRegisters::writeProtection() {
  QFETCH(QString, profile);
  QFETCH(int, configBank);
  QFETCH(int, protectRegister);
  SimEncoder e(profile.toStdString());
  e(select_bank(configBank));
  QCOMPARE(e.readOne(protectRegister), 0xC6);

  QCOMPARE(e(write_command(protectRegister, 0x00)), std::string("0\r"));
  QCOMPARE(e(write_command(0x01, 0x11)), std::string("0\r"));  // not saved yet: still open
  e.command(0x63);
  e.powerCycle();
  e(select_bank(configBank));
  QVERIFY(e.model.configurationLocked());
  QCOMPARE(e(write_command(0x01, 0x22)), std::string("1\r"));
  QCOMPARE(e(write_command(protectRegister, 0xC6)), std::string("1\r"));
  QCOMPARE(e("Wbf00:001Wcn01:001"), std::string("0\r1\r"));
  e.command(0x72);  // not even a factory reset opens it
  e.powerCycle();
  QCOMPARE(e.readBank(configBank)[1], 0x11);
  QVERIFY(e.model.configurationLocked());
  if (e.model.profile().errorMap.present())
    QCOMPARE(e(select_bank(e.model.profile().errorMap.firstBank) + write_command(0x01, 0x22)),
             std::string("0\r1\r"));
  QCOMPARE(e(select_bank(48) + write_command(0x01, 0x22)), std::string("0\r0\r"));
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
  SimEncoder e(profile.toStdString());
  const auto persistent = [&] {
    e(select_bank(bank));
    return be_value(read_bytes(e.model, address, width), 0, width);
  };
  e.model.setStatusWord(0x4001);
  e.model.setStatusWord(0x0020);
  QCOMPARE(read_bytes(e.model, 0x4A, width).back(), 0x20);  // the live word shows only the present bits
  QCOMPARE(persistent(), 0x4021u);
  e.powerCycle();
  QCOMPARE(persistent(), 0x4021u);
  e.model.setStatusWord(0);
  e.command(0x62);
  QCOMPARE(persistent(), 0u);
}

// A cell that does not keep what is written, and a save that the power-off loses.
void TestSimRegisters::userMemoryFaults() {
  SimEncoder stuck("nivux", {.stuckCellBank = 50, .stuckCellAddress = 7});
  QCOMPARE(stuck(select_bank(50) + write_command(7, 0) + write_command(8, 0x33)), std::string("0\r0\r0\r"));
  QCOMPARE(stuck.readOne(7), 0xFF);
  QCOMPARE(stuck.readOne(8), 0x33);
  stuck("Wbf07:012Wcn64:000");
  QCOMPARE(stuck.readOne(7), 0xFF);

  SimEncoder lost("nivux", {.userSaveLost = true});
  lost(select_bank(49) + write_command(0, 0x44));
  QCOMPARE(lost.command(0x75), std::string("0\r0\r"));
  QCOMPARE(lost.readOne(0), 0x44);  // verifies before the power-off
  lost.powerCycle();
  QCOMPARE(lost.readBank(49)[0], 0);
}

QTEST_APPLESS_MAIN(TestSimRegisters)
#include "tst_simregisters.moc"
