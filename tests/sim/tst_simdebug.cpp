// The sensor debug view: the unlock, the three layouts of bank 223 as the program
// decodes them, the envelope and tilt estimate over a turn, and the fault record.
#include "SimTalk.h"
#include "sim/DebugView.h"

#include <QtTest>

#include <set>

namespace {

// The program's unlock: key, second key (not for family 3), open, select bank 223.
std::string unlock(int family) {
  return write_command(0x48, 0xB7) + (family == 3 ? "" : write_command(0x48, 0xA9)) +
         write_command(0x49, 0xF4) + select_bank(223);
}

struct DebugRead {
  std::vector<int> sensors;  // signed
  unsigned first = 0, second = 0;
  int decoding = 0;  // 1-based sensor of the first code bit
};

DebugRead decode(const std::vector<int> &bytes, sim::DebugLayout layout, int pitch) {
  DebugRead read;
  const int count = sim::sensor_count(layout);
  for (int i = 0; i < count; ++i) read.sensors.push_back(static_cast<std::int8_t>(bytes[i]));
  const bool family3 = layout == sim::DebugLayout::Family3;
  read.first = be_value(bytes, family3 ? 56 : 54, 2);
  read.second = be_value(bytes, family3 ? 58 : 56, 2);
  if (family3)
    read.decoding = static_cast<int>(std::lround(bytes[62] * (pitch - 1) / 31.0)) + 1;
  else if (layout == sim::DebugLayout::Current)
    read.decoding = bytes[53];
  return read;
}

// The program's least-squares slope of the envelope from the second sensor on.
double envelope_slope(const std::vector<int> &envelope) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t i = 1; i < envelope.size(); ++i) {
    const double x = static_cast<double>(i), y = envelope[i];
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

class TestSimDebug : public QObject {
  Q_OBJECT
 private slots:
  void unlock_data();
  void unlock();
  void layouts_data();
  void layouts();
  void envelopeAndTiltOverATurn_data();
  void envelopeAndTiltOverATurn();
  void faultRecord();
};

void TestSimDebug::unlock_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("sequence");
  QTest::addColumn<bool>("opens");
  const std::string key = write_command(0x48, 0xB7), second = write_command(0x48, 0xA9),
                    open = write_command(0x49, 0xF4);
  QTest::newRow("family 2, the program's") << "nivux" << QString::fromStdString(::unlock(2)) << true;
  QTest::newRow("family 2, no second key") << "nivux" << QString::fromStdString(key + open) << false;
  QTest::newRow("family 2, keys swapped") << "nivux" << QString::fromStdString(second + key + open) << false;
  QTest::newRow("family 1") << "nivux-v1" << QString::fromStdString(::unlock(1)) << true;
  QTest::newRow("family 3, the program's") << "nivux-b2" << QString::fromStdString(::unlock(3)) << true;
  QTest::newRow("dravo has none") << "dravo" << QString::fromStdString(::unlock(4)) << false;
}

// Bank 223 reads back only once open, with the fault banks; a power cycle locks again.
void TestSimDebug::unlock() {
  QFETCH(QString, profile);
  QFETCH(QString, sequence);
  QFETCH(bool, opens);
  SimEncoder e(profile.toStdString());
  e(select_bank(223));
  QCOMPARE(e.readOne(0x40), 0);
  e(sequence.toStdString() + select_bank(223));
  QCOMPARE(e.readOne(0x40), opens ? 223 : 0);
  QCOMPARE(e.model.debugUnlocked(), opens);
  if (!opens) return;
  e(select_bank(225));
  QCOMPARE(e.readOne(0x40), 225);
  e.powerCycle();
  e(select_bank(223));
  QCOMPARE(e.readOne(0x40), 0);
}

void TestSimDebug::layouts_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("firmware");
  QTest::addColumn<int>("layout");
  QTest::newRow("current") << "nivux"
                           << "" << int(sim::DebugLayout::Current);
  QTest::newRow("communication version 7") << "nivux"
                                           << "2.3.7.2589" << int(sim::DebugLayout::Old);
  QTest::newRow("family 3") << "nivux-b2"
                            << "" << int(sim::DebugLayout::Family3);
}

// The code words are the ring's bits under the decoding sensors, and the second is the
// window one bit on; the other fields lie where the layout has them.
void TestSimDebug::layouts() {
  QFETCH(QString, profile);
  QFETCH(QString, firmware);
  QFETCH(int, layout);
  SimEncoder e(profile.toStdString(), {}, firmware_variant(firmware.toStdString()));
  e.powerCycle();
  e.powerCycle();
  e.model.setShaftRpm(-6);
  e.model.setShaftAngle(123.4);
  e(::unlock(e.model.family()));
  const std::vector<int> bytes = read_bytes(e.model, 0, 64);
  const int length = sim::code_length_of(e.model.profile().partNumber);
  const int pitch = sim::bit_pitch(length);
  const auto kind = static_cast<sim::DebugLayout>(layout);
  QCOMPARE(sim::debug_layout(e.model.family(), e.model.profile().firmware.comm), kind);
  const DebugRead read = decode(bytes, kind, pitch);

  const unsigned mask = (1U << length) - 1;
  QCOMPARE(read.second >> 1, read.first & (mask >> 1));
  QVERIFY(read.first <= mask && read.first != 0);
  switch (kind) {
    case sim::DebugLayout::Family3:
      QCOMPARE(bytes[60], sim::kComparisonLevel);
      QCOMPARE(bytes[61], sim::kComparisonWarning);
      break;
    case sim::DebugLayout::Current:
      QVERIFY(be_value(bytes, 58, 2) >= 2750 && be_value(bytes, 58, 2) <= 2790);  // cycle time in clocks
      QCOMPARE(bytes[60], 2);                                                     // resets: the power-ups
      break;
    case sim::DebugLayout::Old:
      QCOMPARE(be_value(bytes, 58, 2), 0xFFFAu);  // -6 rpm
      QVERIFY(be_value(bytes, 60, 2) >= 2750 && be_value(bytes, 60, 2) <= 2790);
      QCOMPARE(bytes[62], 2);
      return;  // no decoding sensor in this layout
  }
  QVERIFY(read.decoding >= 1 && read.decoding <= pitch);
  for (int j = 0; j < length; ++j) {
    const int sensor = j * pitch + read.decoding;  // 1-based
    const bool bit = read.sensors[static_cast<std::size_t>(sensor - 1)] > sim::kComparisonLevel;
    QCOMPARE(bit, ((read.first >> (length - 1 - j)) & 1U) != 0);
  }
}

void TestSimDebug::envelopeAndTiltOverATurn_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<double>("tilt");
  QTest::newRow("level head") << "nivux" << 0.0;
  QTest::newRow("tilted") << "nivux" << 15.0;
  QTest::newRow("tilted the other way") << "nivux" << -25.0;
  QTest::newRow("family 3") << "nivux-b2" << 12.0;
}

// Over one turn every sensor sees both signs of the field at full strength, so the
// envelope opens up to the head's amplitude and its slopes give back the tilt; the
// decoding sensor moves with the ring and every code word of the ring passes by.
void TestSimDebug::envelopeAndTiltOverATurn() {
  QFETCH(QString, profile);
  QFETCH(double, tilt);
  SimEncoder e(profile.toStdString());
  e.model.setSensorTilt(tilt);
  e(::unlock(e.model.family()));
  const int length = sim::code_length_of(e.model.profile().partNumber);
  const auto kind = sim::debug_layout(e.model.family(), e.model.profile().firmware.comm);
  const int count = sim::sensor_count(kind);
  std::vector<int> highest(static_cast<std::size_t>(count), -128),
      lowest(static_cast<std::size_t>(count), 127);
  std::set<unsigned> words;
  std::set<int> decodings;
  constexpr int steps = 3000;
  for (int step = 0; step < steps; ++step) {
    e.model.setShaftAngle(360.0 * step / steps);
    const DebugRead read = decode(read_bytes(e.model, 0, 64), kind, sim::bit_pitch(length));
    for (int i = 0; i < count; ++i) {
      highest[std::size_t(i)] = std::max(highest[std::size_t(i)], read.sensors[std::size_t(i)]);
      lowest[std::size_t(i)] = std::min(lowest[std::size_t(i)], read.sensors[std::size_t(i)]);
    }
    words.insert(read.first);
    decodings.insert(read.decoding);
    if (step == 0)
      for (int i = 0; i < count; ++i) QCOMPARE(highest[std::size_t(i)], lowest[std::size_t(i)]);
  }
  for (int i = 0; i < count; ++i) QVERIFY(highest[std::size_t(i)] - lowest[std::size_t(i)] > 140);
  const double estimate = (envelope_slope(highest) - envelope_slope(lowest)) * 100;
  QVERIFY2(std::abs(estimate - tilt) < 1.0, qPrintable(QString::number(estimate)));
  QCOMPARE(words.size(), std::size_t((1U << length) - 1));
  QCOMPARE(int(decodings.size()), sim::bit_pitch(length));
}

// Erased until a hard fault is recorded: then the stacked registers with the record's
// mark, and the call trace.
void TestSimDebug::faultRecord() {
  SimEncoder e("nivux");
  e(::unlock(2));
  QCOMPARE(e.readBank(224), std::vector<int>(64, 0xFF));
  QCOMPARE(e.readBank(225), std::vector<int>(64, 0xFF));

  e.model.setFaults({.hardFaultRecorded = true});
  const std::vector<int> record = e.readBank(224);
  QCOMPARE(be_value(record, 60, 4), 0x48464C54u);                      // "HFLT"
  QCOMPARE(be_value(e.readBank(225), 0, 4), be_value(record, 24, 4));  // the trace starts at the PC
  e.powerCycle();
  e(::unlock(2));
  QCOMPARE(be_value(e.readBank(224), 60, 4), 0x48464C54u);
}

QTEST_APPLESS_MAIN(TestSimDebug)
#include "tst_simdebug.moc"
