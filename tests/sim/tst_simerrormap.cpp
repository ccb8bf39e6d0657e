// The error map of the 8-bit and 16-bit layouts, read and checked the way the program
// does, and its checksums across writes, saves and power cycles.
#include "SimTalk.h"
#include "sim/ErrorMap.h"

#include <QtTest>

namespace {

struct MapRead {
  std::vector<int> points;  // as the program charts them
  std::vector<int> sums;    // computed per bank
  std::vector<int> stored;  // the checksums the encoder keeps
};

MapRead read_map(SimEncoder &e) {
  const sim::ErrorMapLayout layout = e.model.profile().errorMap;
  MapRead map;
  int unwrap = 0, previous = 0;
  for (int k = 0; k < layout.banks; ++k) {
    const std::vector<int> bytes = e.readBank(layout.firstBank + k);
    for (int r = 0; r < 64; r += layout.pointBits / 8) {
      if (layout.pointBits == 16) {
        map.points.push_back(static_cast<std::int16_t>(bytes[r] << 8 | bytes[r + 1]));
        continue;
      }
      const int value = static_cast<std::int8_t>(bytes[r]);
      if (value - previous < -150) unwrap += 256;
      if (value - previous > 150) unwrap -= 256;
      previous = value;
      map.points.push_back(value + unwrap);
    }
    map.sums.push_back(bank_sum(bytes, 0, 64));
  }
  const std::vector<int> sums = e.readBank(layout.checksumBank);
  map.stored.assign(sums.begin() + layout.checksumAddress,
                    sums.begin() + layout.checksumAddress + layout.banks);
  return map;
}

}  // namespace

class TestSimErrorMap : public QObject {
  Q_OBJECT
 private slots:
  void factoryMap_data();
  void factoryMap();
  void checksumsFollowTheSave_data();
  void checksumsFollowTheSave();
};

void TestSimErrorMap::factoryMap_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("firmware");
  QTest::addColumn<int>("pointBits");
  QTest::addColumn<int>("firstBank");
  QTest::addColumn<int>("banks");
  QTest::addColumn<int>("checksumBank");
  QTest::addColumn<int>("checksumAddress");
  QTest::newRow("8-bit, 8 banks") << "nivux"
                                  << "" << 8 << 8 << 8 << 0 << 0x37;
  QTest::newRow("8-bit, 4 banks") << "nivux-map4"
                                  << "" << 8 << 12 << 4 << 0 << 0x3B;
  QTest::newRow("8-bit, minor 2") << "nivux"
                                  << "2.2.8.9570" << 8 << 12 << 4 << 0 << 0x3B;
  QTest::newRow("16-bit") << "nivux-b2"
                          << "" << 16 << 8 << 16 << 24 << 0x00;
}

// A smooth correction curve with consistent checksums; the 8-bit one wraps past +-127,
// so only the program's unwrapping recovers it.
void TestSimErrorMap::factoryMap() {
  QFETCH(QString, profile);
  QFETCH(QString, firmware);
  QFETCH(int, pointBits);
  QFETCH(int, firstBank);
  QFETCH(int, banks);
  QFETCH(int, checksumBank);
  QFETCH(int, checksumAddress);
  SimEncoder e(profile.toStdString(), {}, firmware_variant(firmware.toStdString()));
  const sim::ErrorMapLayout layout = e.model.profile().errorMap;
  QCOMPARE(layout.pointBits, pointBits);
  QCOMPARE(layout.firstBank, firstBank);
  QCOMPARE(layout.banks, banks);
  QCOMPARE(layout.checksumBank, checksumBank);
  QCOMPARE(layout.checksumAddress, checksumAddress);

  const MapRead map = read_map(e);
  QCOMPARE(int(map.points.size()), layout.points());
  QCOMPARE(map.sums, map.stored);
  for (std::size_t p = 0; p < map.points.size(); ++p) {
    QCOMPARE(map.points[p], sim::factory_correction(layout, int(p)));
    if (p > 0) QVERIFY(std::abs(map.points[p] - map.points[p - 1]) < 20);
  }
  const auto [low, high] = std::minmax_element(map.points.begin(), map.points.end());
  if (pointBits == 8) QVERIFY(*high > 128 && *low < -128);
  if (firstBank > 8)
    QCOMPARE(e(select_bank(8) + write_command(0, 1)), std::string("0\r1\r"));  // not a map bank
}

void TestSimErrorMap::checksumsFollowTheSave_data() {
  QTest::addColumn<QString>("profile");
  QTest::newRow("8-bit") << "nivux";
  QTest::newRow("8-bit, 4 banks") << "nivux-map4";
  QTest::newRow("16-bit") << "nivux-b2";
}

// A written map disagrees with its checksums and is gone after a power cycle; saved
// with 0x63, its checksums are computed anew and it stays.
void TestSimErrorMap::checksumsFollowTheSave() {
  QFETCH(QString, profile);
  SimEncoder e(profile.toStdString());
  const sim::ErrorMapLayout layout = e.model.profile().errorMap;
  const int bank = layout.firstBank + 1;
  const int factory = e.readBank(bank)[5];
  const std::string write = select_bank(bank) + write_command(5, (factory + 7) & 0xFF);

  QCOMPARE(e(write), ok_replies(2));
  QVERIFY(read_map(e).sums != read_map(e).stored);
  e.powerCycle();
  QCOMPARE(e.readBank(bank)[5], factory);
  QCOMPARE(read_map(e).sums, read_map(e).stored);

  e(write);
  e.command(0x63);
  QCOMPARE(read_map(e).sums, read_map(e).stored);
  e.powerCycle();
  QCOMPARE(e.readBank(bank)[5], (factory + 7) & 0xFF);
  const MapRead saved = read_map(e);
  QCOMPARE(saved.sums, saved.stored);
}

QTEST_APPLESS_MAIN(TestSimErrorMap)
#include "tst_simerrormap.moc"
