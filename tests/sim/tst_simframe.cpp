// Position frames, decoded here independently of the simulator's own encoder.
#include "SimTalk.h"
#include "sim/PositionFrame.h"

#include <QtTest>

#include <bitset>

namespace {

// The fields one frame carries. Every field stays at its default when the reply is malformed, so
// crcOk stays false.
struct Decoded {
  std::uint64_t multiturn = 0;
  std::uint64_t singleturn = 0;
  bool error = false;    // active low on the line
  bool warning = false;  // active low on the line
  bool crcOk = false;
};

// Polynomial long division of the frame's data bits, followed by six zeros, by
// x^6 + x + 1; the remainder must be the complement of the CRC sent.
bool crc_matches(const std::string &dataBits, unsigned sentCrc) {
  // The six appended zeros make room for a degree-6 remainder.
  std::string bits = dataBits + "000000";
  const std::string divisor = "1000011";
  // Wherever the leading bit is 1, the divisor is XORed in. The last six bits left over are the
  // remainder.
  for (std::size_t i = 0; i + divisor.size() <= bits.size(); ++i) {
    if (bits[i] != '1') continue;
    for (std::size_t j = 0; j < divisor.size(); ++j) bits[i + j] = bits[i + j] == divisor[j] ? '0' : '1';
  }
  const unsigned remainder = static_cast<unsigned>(std::stoul(bits.substr(bits.size() - 6), nullptr, 2));
  // The CRC is sent inverted, so the remainder is compared with its complement masked to six bits.
  return remainder == (~sentCrc & 0x3FU);
}

// The reply must be 16 hex digits and a carriage return. The 64 bits are read most significant
// first: m multiturn bits, s singleturn bits, the error bit, the warning bit, six CRC bits, then
// zeros.
Decoded decode(const std::string &reply, int m, int s) {
  Decoded d;
  if (reply.size() != 17 || reply.back() != '\r') return d;
  const std::string bits = std::bitset<64>(std::stoull(reply.substr(0, 16), nullptr, 16)).to_string();
  // A zero-length field returns 0 directly, because stoull throws on an empty string. This is the
  // case for a profile without multiturn bits.
  const auto field = [&](int from, int length) {
    return length == 0
               ? 0ULL
               : std::stoull(bits.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(length)),
                             nullptr, 2);
  };
  d.multiturn = field(0, m);
  d.singleturn = field(m, s);
  // A 0 on the line means the flag is set.
  d.error = bits[static_cast<std::size_t>(m + s)] == '0';
  d.warning = bits[static_cast<std::size_t>(m + s + 1)] == '0';
  d.crcOk = crc_matches(bits.substr(0, static_cast<std::size_t>(m + s + 2)),
                        static_cast<unsigned>(field(m + s + 2, 6)));
  // Nothing below the frame.
  if (bits.find('1', static_cast<std::size_t>(m + s + 8)) != std::string::npos) d.crcOk = false;
  return d;
}

}  // namespace

class TestSimFrame : public QObject {
  Q_OBJECT
 private slots:
  void workedExample_data();
  void workedExample();
  void framesDecodeToThePosition_data();
  void framesDecodeToThePosition();
  void offsetAndMultiturnPreset();
  void turningShaftAndLiveValues();
  void injectedCrcErrors();
  void positionNoise();
};

void TestSimFrame::workedExample_data() {
  QTest::addColumn<bool>("error");
  QTest::addColumn<QString>("expected");
  // With 12 and 19 bits, bits 0 to 30 hold 5 and 123456. Bit 31 is 1 when there is no error and 0
  // when there is. Bit 32 is the warning bit, and bits 33 to 38 hold the CRC, which also changes
  // with the error bit.
  QTest::newRow("no error") << false << "0053C48190000000";
  QTest::newRow("error bit") << true << "0053C4809C000000";
}

void TestSimFrame::workedExample() {
  QFETCH(bool, error);
  QFETCH(QString, expected);
  const sim::FrameContent content{12, 19, 5, 123456, error, false};
  QCOMPARE(QString::fromStdString(sim::frame_text(content)), expected);
  // frame_text has no carriage return, so it is added here to match a reply.
  const Decoded d = decode(sim::frame_text(content) + "\r", 12, 19);
  QVERIFY(d.crcOk);
  QCOMPARE(d.error, error);
}

void TestSimFrame::framesDecodeToThePosition_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<qint64>("multiturn");
  QTest::addColumn<quint64>("singleturn");
  QTest::addColumn<bool>("error");
  QTest::addColumn<bool>("warning");
  QTest::newRow("nivux") << "nivux" << qint64(5) << quint64(123456) << false << false;
  // All ones in both fields: 4095 turns and count 2^19-1.
  QTest::newRow("nivux top values") << "nivux" << qint64(4095) << quint64((1 << 19) - 1) << true << true;
  QTest::newRow("nivux-v1 warning") << "nivux-v1" << qint64(77) << quint64(1000) << false << true;
  QTest::newRow("nivux-b2") << "nivux-b2" << qint64(40000) << quint64(765432) << false << false;
  QTest::newRow("dravo") << "dravo" << qint64(65535) << quint64(1) << true << false;
  QTest::newRow("zt") << "zt" << qint64(3) << quint64(8191) << false << false;
  QTest::newRow("devid") << "devid" << qint64(100) << quint64(4096) << false << false;
  // Exercises the zero-length multiturn field in decode.
  QTest::newRow("foreign, no multiturn") << "foreign" << qint64(0) << quint64(12345678) << false << false;
}

void TestSimFrame::framesDecodeToThePosition() {
  QFETCH(QString, profile);
  QFETCH(qint64, multiturn);
  QFETCH(quint64, singleturn);
  QFETCH(bool, error);
  QFETCH(bool, warning);
  sim::Model model(profile.toStdString());
  model.setPosition(multiturn, singleturn);
  model.setFrameError(error);
  model.setFrameWarning(warning);
  // The command "4" requests a position frame. The field widths come from the model's profile.
  const Decoded d = decode(talk(model, "4"), model.profile().multiturnBits, model.profile().singleturnBits);
  QVERIFY(d.crcOk);
  QCOMPARE(d.multiturn, static_cast<std::uint64_t>(multiturn));
  QCOMPARE(d.singleturn, singleturn);
  QCOMPARE(d.error, error);
  QCOMPARE(d.warning, warning);
}

// The configured offset moves the zero; a multiturn preset loads the counter.
void TestSimFrame::offsetAndMultiturnPreset() {
  sim::Model model("nivux");
  model.setPosition(2, 1000);
  // Selects bank 0 and writes 10 to byte 0x03, the low byte of the big-endian offset, so the count
  // reads 1000 - 10 = 990.
  QCOMPARE(talk(model, write_command(0x40, 0) + write_command(0x03, 10)), std::string("0\r0\r"));
  Decoded d = decode(talk(model, "4"), 12, 19);
  QCOMPARE(d.multiturn, 2ULL);
  QCOMPARE(d.singleturn, 990ULL);
  // An offset past the position wraps into the previous turn.
  QCOMPARE(talk(model, write_command(0x02, 0x04)), std::string("0\r"));  // offset 0x040A = 1034
  d = decode(talk(model, "4"), 12, 19);
  QCOMPARE(d.multiturn, 1ULL);
  // The position 1000 minus the offset 1034 gives -34, which becomes 2^19 - 34 in turn 1.
  QCOMPARE(d.singleturn, (1ULL << 19) - 34);

  // Bytes 0x14 to 0x17 hold 0x0000012C = 300. The key byte followed by 0x6D at 0x49 applies the
  // preset, and each of the six writes answers "0".
  const std::string preset = write_command(0x14, 0) + write_command(0x15, 0) + write_command(0x16, 0x01) +
                             write_command(0x17, 0x2C) + write_command(0x48, 0xB7) +
                             write_command(0x49, 0x6D);
  QCOMPARE(talk(model, preset), std::string("0\r0\r0\r0\r0\r0\r"));
  d = decode(talk(model, "4"), 12, 19);
  QCOMPARE(d.multiturn, 300ULL);
  // The preset loads only the counter; the count within the turn is unchanged.
  QCOMPARE(d.singleturn, (1ULL << 19) - 34);
}

// A turning shaft moves the frame, the velocity registers and the signal level, which
// follows the eccentric ring over one turn.
void TestSimFrame::turningShaftAndLiveValues() {
  double now = 100.0;
  sim::Model model("nivux");
  // The model reads time from this clock, so advancing now turns the shaft.
  model.setClock([&] { return now; });
  model.setShaftRpm(60);  // one turn per second
  // At 60 rpm, 2.25 s is 2.25 turns: turn 2 and a quarter turn, which is 2^19 / 4 = 2^17 counts.
  now += 2.25;
  Decoded d = decode(talk(model, "4"), 12, 19);
  QCOMPARE(d.multiturn, 2ULL);
  QCOMPARE(d.singleturn, 1ULL << 17);
  QCOMPARE(read_bytes(model, 0x50, 2), (std::vector<int>{0, 60}));  // rpm

  model.setShaftRpm(0);
  // A level of 2000 with 20 % variation peaking at 90 degrees gives 1600 to 2400.
  model.setSignalLevel(2000, 0.2, 90);
  std::vector<std::uint32_t> levels;
  for (int degrees = 0; degrees < 360; degrees += 10) {
    model.setShaftAngle(degrees);
    const std::vector<int> bytes = read_bytes(model, 0x4E, 2);
    levels.push_back(static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1]));
  }
  const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
  QCOMPARE(*high, 2400U);
  QCOMPARE(*low, 1600U);
  // Samples are taken every 10 degrees, so index 9 is 90 degrees.
  QCOMPARE(std::distance(levels.begin(), high), 9);  // at the phase, 90 degrees

  sim::Model dravo("dravo");
  dravo.setClock([&] { return now; });
  dravo.setShaftRpm(-300);
  dravo.setTemperature(-10);
  dravo.setBbmStatus(0x84);
  // 6400 is 0x1900, read big-endian at 0x51 and 0x52. The status 0x84 follows at 0x53, and 0x50
  // reads 0.
  dravo.setSignalLevel(6400);
  // Temperature and velocity in tenths: -100 and -50 (5 revolutions per second backwards);
  // the signal level at 0x51.
  QCOMPARE(read_bytes(dravo, 0x4C, 8), (std::vector<int>{0xFF, 0x9C, 0xFF, 0xCE, 0, 0x19, 0x00, 0x84}));
}

void TestSimFrame::injectedCrcErrors() {
  sim::Model model("nivux", 7, sim::Faults{.crcErrorEveryNth = 3});
  std::vector<bool> good;
  for (int i = 0; i < 6; ++i) good.push_back(decode(talk(model, "4"), 12, 19).crcOk);
  // With crcErrorEveryNth 3, every third frame fails its check.
  QCOMPARE(good, (std::vector<bool>{true, true, false, true, true, false}));

  // Random faults repeat with the seed.
  const auto pattern = [](std::uint64_t seed) {
    // The same seed must give the same 32-frame pattern. A probability of 0.5 makes both good and
    // bad frames appear.
    sim::Model noisy("nivux", seed, sim::Faults{.crcErrorProbability = 0.5});
    std::string replies;
    for (int i = 0; i < 32; ++i) replies += decode(talk(noisy, "4"), 12, 19).crcOk ? '1' : '0';
    return replies;
  };
  QCOMPARE(pattern(11), pattern(11));
  QVERIFY(pattern(11).find('0') != std::string::npos);
  QVERIFY(pattern(11).find('1') != std::string::npos);
}

// Noise scatters the count of a resting shaft around its position, across the turn
// boundary as a real count would, and leaves everything else alone.
void TestSimFrame::positionNoise() {
  sim::Model model("nivux", 3);
  model.setPosition(7, 1);
  model.setPositionNoise(4.0);
  double sum = 0, squares = 0;
  std::int64_t lowest = INT64_MAX, highest = INT64_MIN;
  constexpr int samples = 5000;
  for (int i = 0; i < samples; ++i) {
    const Decoded d = decode(talk(model, "4"), 12, 19);
    QVERIFY(d.crcOk);
    // Joins turn and count into one number and subtracts 7 whole turns, leaving counts relative to
    // the turn start, around 1.
    const auto counts = static_cast<std::int64_t>(d.multiturn << 19 | d.singleturn) - (std::int64_t{7} << 19);
    sum += static_cast<double>(counts);
    squares += static_cast<double>(counts * counts);
    lowest = std::min(lowest, counts);
    highest = std::max(highest, counts);
  }
  const double mean = sum / samples;
  QVERIFY2(std::abs(mean - 1) < 0.2, qPrintable(QString::number(mean)));
  // The spread is computed as sqrt(E[x²] - mean²) and must stay near the noise level of 4.
  QVERIFY(std::abs(std::sqrt(squares / samples - mean * mean) - 4.0) < 0.2);
  QVERIFY(lowest < 0 && highest > 2);  // below zero the multiturn count is one less
  // The model's own position is unchanged; noise appears only in the frames.
  QCOMPARE(model.singleturn(), 1ULL);
  QCOMPARE(model.multiturn(), 7LL);
}

QTEST_APPLESS_MAIN(TestSimFrame)
#include "tst_simframe.moc"
