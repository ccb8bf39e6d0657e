// The configuration banks of the three layouts, their checksums, the presets and the
// factory reset, driven through the interface as the program drives them.
#include "SimTalk.h"

#include <QtTest>

namespace {

// Builds one write command per byte, most significant byte first, at consecutive addresses. For
// example, 0x00012345 with width 4 at 0x08 writes 0x00 to 0x08, 0x01 to 0x09, 0x23 to 0x0A and
// 0x45 to 0x0B.
std::string write_be(int address, std::uint64_t value, int width) {
  std::string commands;
  for (int i = 0; i < width; ++i)
    commands += write_command(address + i, static_cast<int>((value >> (8 * (width - 1 - i))) & 0xFF));
  return commands;
}

}  // namespace

class TestSimConfig : public QObject {
  Q_OBJECT
 private slots:
  void registerLayouts_data();
  void registerLayouts();
  void saveKeepsTheChecksum_data();
  void saveKeepsTheChecksum();
  void presets_data();
  void presets();
  void factoryReset();
};

void TestSimConfig::registerLayouts_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("bank");
  QTest::addColumn<int>("address");
  QTest::addColumn<int>("width");
  QTest::addColumn<uint>("factory");
  // Each row gives the profile, the bank, the start address within that bank, the field's width in
  // bytes and the big-endian factory value expected there.
  const auto row = [](const char *name, const char *profile, int bank, int address, int width, uint value) {
    QTest::newRow(name) << profile << bank << address << width << value;
  };
  row("A offset", "nivux", 0, 0x00, 4, 0);
  row("A position filter value", "nivux", 0, 0x04, 4, 16);
  row("A position filter speed", "nivux", 0, 0x08, 4, 200);
  row("A velocity filter value", "nivux", 0, 0x0C, 4, 8);
  row("A velocity filter speed", "nivux", 0, 0x10, 4, 100);
  row("A multiturn preset", "nivux", 0, 0x14, 4, 0);
  row("A multiturn error arc", "nivux", 0, 0x18, 1, 10);
  // The value 360 does not fit in one byte, so this field spans 0x19 and 0x1A.
  row("A calibration arc", "nivux", 0, 0x19, 2, 360);
  row("A calibration time-out", "nivux", 0, 0x21, 1, 10);
  row("A write protect", "nivux", 0, 0x2E, 1, 0xC6);
  // Layout B keeps the first fields in bank 3, moves the write-protect byte to 0x3E and moves the
  // calibration fields into bank 4.
  row("B offset", "nivux-b2", 3, 0x00, 4, 0);
  row("B position filter value", "nivux-b2", 3, 0x04, 4, 16);
  row("B position filter speed", "nivux-b2", 3, 0x08, 4, 200);
  row("B velocity filter value", "nivux-b2", 3, 0x0C, 4, 8);
  row("B multiturn error arc", "nivux-b2", 3, 0x18, 1, 10);
  row("B write protect", "nivux-b2", 3, 0x3E, 1, 0xC6);
  row("B calibration arc", "nivux-b2", 4, 0x04, 2, 360);
  row("B calibration time-out", "nivux-b2", 4, 0x0C, 1, 10);
  // The dravo layout puts the multiturn preset at 0x04, where the other layouts have the position
  // filter value.
  row("C offset", "dravo", 0, 0x00, 4, 0);
  row("C multiturn preset", "dravo", 0, 0x04, 4, 0);
  row("C write protect", "dravo", 0, 0x2E, 1, 0xC6);
}

// Factory values where the program reads them, in a bank whose checksum agrees.
void TestSimConfig::registerLayouts() {
  QFETCH(QString, profile);
  QFETCH(int, bank);
  QFETCH(int, address);
  QFETCH(int, width);
  QFETCH(uint, factory);
  SimEncoder e(profile.toStdString());
  const std::vector<int> bytes = e.readBank(bank);
  QCOMPARE(be_value(bytes, address, width), factory);
  // Byte 63, the last of the 64 bank bytes, is the stored checksum and must equal bank_sum over
  // the bank.
  QCOMPARE(bytes[63], bank_sum(bytes));
}

void TestSimConfig::saveKeepsTheChecksum_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("bank");
  QTest::newRow("A") << "nivux" << 0;
  QTest::newRow("B") << "nivux-b2" << 3;
  QTest::newRow("C") << "dravo" << 0;
}

// A write leaves the checksum behind until the save computes it anew; only the saved
// bank survives a power cycle.
void TestSimConfig::saveKeepsTheChecksum() {
  QFETCH(QString, profile);
  QFETCH(int, bank);
  SimEncoder e(profile.toStdString());
  // The unsaved write changes bytes 0x08 to 0x0B but leaves byte 63 as it was, so the comparison
  // below must fail.
  e(select_bank(bank) + write_be(0x08, 0x00012345, 4));
  std::vector<int> bytes = e.readBank(bank);
  QVERIFY(bytes[63] != bank_sum(bytes));
  e.powerCycle();
  bytes = e.readBank(bank);
  // The unsaved write is lost. Layouts A and B return to their factory position filter speed of
  // 200, and the dravo bank is expected to read 0 there.
  QCOMPARE(be_value(bytes, 0x08, 4), profile == "dravo" ? 0u : 200u);

  e(select_bank(bank) + write_be(0x08, 0x00012345, 4));
  // Command 0x63 is the save. The test expects two zero replies.
  QCOMPARE(e.command(0x63), std::string("0\r0\r"));
  bytes = e.readBank(bank);
  QCOMPARE(bytes[63], bank_sum(bytes));
  e.powerCycle();
  bytes = e.readBank(bank);
  QCOMPARE(be_value(bytes, 0x08, 4), 0x12345u);
  // After the save, both the value and its recomputed checksum survive the power cycle.
  QCOMPARE(bytes[63], bank_sum(bytes));
}

void TestSimConfig::presets_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<int>("bank");
  QTest::addColumn<int>("presetAddress");
  QTest::newRow("A") << "nivux" << 0 << 0x14;
  QTest::newRow("B") << "nivux-b2" << 3 << 0x14;
  QTest::newRow("C") << "dravo" << 0 << 0x04;
}

// The program's zero preset: multiturn preset, offset := offset + position - 2 saved,
// power cycle, multiturn preset again. The frame then shows 2 counts in turn 0.
void TestSimConfig::presets() {
  QFETCH(QString, profile);
  QFETCH(int, bank);
  QFETCH(int, presetAddress);
  SimEncoder e(profile.toStdString());
  // The modulus is one full turn of counts. For example, 19 singleturn bits give 524288, so the
  // position is turn 9 at count 174762.
  const int bits = e.model.profile().singleturnBits;
  const std::int64_t modulus = std::int64_t{1} << bits;
  e.model.setPosition(9, static_cast<std::uint64_t>(modulus / 3));
  // Writes the preset value big-endian to the layout's preset address and then issues command
  // 0x6D. The replies of both steps are returned together.
  const auto presetMultiturn = [&](std::uint32_t value) {
    const std::string replies = e(select_bank(bank) + write_be(presetAddress, value, 4));
    return replies + e.command(0x6D);
  };

  QCOMPARE(presetMultiturn(70000), ok_replies(7));
  QCOMPARE(e.model.multiturn(), 70000);
  // 70000 is 0x00011170 big-endian, so the third byte of the preset field reads 0x11.
  QCOMPARE(e.readBank(bank)[presetAddress + 2], 0x11);

  presetMultiturn(0);
  const std::uint64_t position = e.model.singleturn();
  const std::uint64_t offset = be_value(e.readBank(bank), 0, 4);
  // Adding the modulus before the remainder keeps the result non-negative. For example, offset 0
  // and position 174762 give 174760, after which the position reads 2.
  const std::int64_t zero = (static_cast<std::int64_t>(offset + position) - 2 + modulus) % modulus;
  e(select_bank(bank) + write_be(0x00, static_cast<std::uint64_t>(zero), 4));
  // The offset is saved so it survives the power cycle that follows.
  e.command(0x63);
  e.powerCycle();
  // The offset shift can move the count into another turn, so the multiturn counter is preset to 0
  // again.
  presetMultiturn(0);
  QCOMPARE(e.model.singleturn(), 2u);
  QCOMPARE(e.model.multiturn(), 0);
  // Register 0x40 reads back the selected bank, which must still be the configuration bank.
  QCOMPARE(e.readOne(0x40), bank);
}

// Configuration, error map and multiturn counter return to the factory's; user memory
// stays.
void TestSimConfig::factoryReset() {
  SimEncoder e("nivux");
  e.model.setPosition(4, 5000);
  // Changes the offset, byte 0x07, the error arc at 0x18, error-map bank 9 and user bank 50, and
  // then saves all of these.
  e(select_bank(0) + write_be(0x00, 1000, 4) + write_command(0x07, 0x99) + write_command(0x18, 3) +
    select_bank(9) + write_command(0, 1) + select_bank(50) + write_command(0, 7));
  e.command(0x63);
  e.command(0x75);
  // A multiturn preset of 77 that the reset must undo.
  e(select_bank(0) + write_be(0x14, 77, 4));
  e.command(0x6D);
  QCOMPARE(e.model.multiturn(), 77);

  // Command 0x72 is the factory reset; it answers with two zero replies.
  QCOMPARE(e.command(0x72), std::string("0\r0\r"));
  e.powerCycle();
  std::vector<int> bank0 = e.readBank(0);
  QCOMPARE(be_value(bank0, 0x00, 4), 0u);
  QCOMPARE(bank0[0x07], 16);
  QCOMPARE(bank0[0x18], 10);
  QCOMPARE(bank0[63], bank_sum(bank0));
  // The counter returns to the 4 turns set before the preset, and with the offset back at 0 the
  // count is the raw 5000.
  QCOMPARE(e.model.multiturn(), 4);
  QCOMPARE(e.model.singleturn(), 5000u);
  const std::vector<int> map = e.readBank(9);
  // Bank 9 is the second map bank. With the checksums starting at 0x37, its checksum sits at 0x38.
  QCOMPARE(bank_sum(map, 0, 64), bank0[0x38]);
  // User memory in bank 50 keeps the value written before the reset.
  QCOMPARE(e.readBank(50)[0], 7);
}

QTEST_APPLESS_MAIN(TestSimConfig)
#include "tst_simconfig.moc"
