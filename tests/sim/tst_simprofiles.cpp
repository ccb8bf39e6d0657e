// Each encoder kind's identification and data sheet, as the program will read them.
#include "SimTalk.h"

#include <QtTest>

namespace {

std::string text_of(const sim::Model &model, int bank, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(model.reg(bank, first + i)));
  return text;
}

// Leading and trailing blanks and control characters off, inner blanks out.
std::string stripped(const std::string &text) {
  const auto first =
      std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
  const auto last = std::find_if(text.rbegin(), text.rend(), [](char c) {
                      return static_cast<unsigned char>(c) > ' ';
                    }).base();
  std::string inner = first < last ? std::string(first, last) : std::string();
  inner.erase(std::remove(inner.begin(), inner.end(), ' '), inner.end());
  return inner;
}

unsigned word(const sim::Model &model, int bank, int address, int width = 2) {
  unsigned value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | model.reg(bank, address + i);
  return value;
}

bool checksum_ok(const sim::Model &model, int bank) {
  unsigned sum = 0;
  for (int i = 0; i < 63; ++i) sum += model.reg(bank, i);
  return (sum & 0xFF) == model.reg(bank, 63);
}

bool reserved(int bank) { return bank <= 4 || (bank >= 8 && bank <= 24) || (bank >= 223 && bank <= 225); }

}  // namespace

class TestSimProfiles : public QObject {
  Q_OBJECT
 private slots:
  void makerIdentification_data();
  void makerIdentification();
  void dataSheet_data();
  void dataSheet();
  void bank2Block();
  void deviceIdKind();
  void foreignMaker();
};

void TestSimProfiles::makerIdentification_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("partNumber");
  QTest::addColumn<int>("marker");       // register 0x77
  QTest::addColumn<int>("versionAt");    // bank-0 register of the four version words
  QTest::addColumn<int>("versionWord");  // bank-0 registers 0x2F-0x30
  QTest::addColumn<bool>("extendedSerial");
  QTest::newRow("nivux") << "nivux"
                         << "QD049-R06-MT12-ST19" << 2 << 0x2F << 2 << true;
  QTest::newRow("nivux-v1") << "nivux-v1"
                            << "QD080-P01-A12" << 1 << 0x33 << 1 << false;
  QTest::newRow("dravo") << "dravo"
                         << "KX064-SC-M12-24" << 3 << 0x2F << 1 << false;
  QTest::newRow("zt") << "zt"
                      << "ZT50-1025-M13" << 2 << 0x2F << 2 << false;
}

void TestSimProfiles::makerIdentification() {
  QFETCH(QString, profile);
  QFETCH(QString, partNumber);
  QFETCH(int, marker);
  QFETCH(int, versionAt);
  QFETCH(int, versionWord);
  QFETCH(bool, extendedSerial);
  const sim::Model model(profile.toStdString());
  QCOMPARE(word(model, 0, 0x7E), 0x564Bu);
  QCOMPARE(int(model.reg(0, 0x77)), marker);
  // The part number text runs over 0x64-0x78; the marker and 0x78 add no character.
  QCOMPARE(QString::fromStdString(stripped(text_of(model, 0, 0x64, 21))), partNumber);
  QCOMPARE(int(word(model, 0, 0x2F)), versionWord);

  // The BiSS serial number is the maker's base-36 serial text.
  const std::string serial = stripped(text_of(model, 0, 0x5C, 8));
  QCOMPARE(word(model, 0, 0x44, 4), static_cast<unsigned>(std::stoul(serial, nullptr, 36)));

  const unsigned major = word(model, 0, versionAt), minor = word(model, 0, versionAt + 2);
  const unsigned comm = word(model, 0, versionAt + 4), build = word(model, 0, versionAt + 6);
  if (model.family() <= 3) {  // the program's firmware check for NivUX
    QVERIFY(major == 4 || (major == 2 && minor >= 3 && comm >= 8));
    QVERIFY(build >= 1523);
  }
  QCOMPARE(minor >= 5, extendedSerial);
  QCOMPARE(model.bankExists(1), extendedSerial);
  if (extendedSerial) QCOMPARE(stripped(text_of(model, 1, 0, 16)).size(), std::size_t{16});
}

void TestSimProfiles::dataSheet_data() {
  QTest::addColumn<QString>("profile");
  for (const char *name : {"nivux", "nivux-v1", "nivux-b2", "dravo", "zt", "foreign"})
    QTest::newRow(name) << name;
}

void TestSimProfiles::dataSheet() {
  QFETCH(QString, profile);
  const sim::Model model(profile.toStdString());
  const int m = model.profile().multiturnBits, s = model.profile().singleturnBits;
  QCOMPARE(int(model.reg(0, 0x42)), 0x62);
  QCOMPARE(int(model.reg(0, 0x43)), m + s);
  const int common = model.reg(0, 0x41);
  QVERIFY(model.bankExists(common));
  QVERIFY(checksum_ok(model, common));
  const int bp3 = model.reg(common, 20);
  QVERIFY(model.bankExists(bp3));
  QVERIFY(checksum_ok(model, bp3));
  QCOMPARE(int(model.reg(bp3, 10)), m);
  QCOMPARE(model.reg(bp3, 12) + model.reg(bp3, 14), s);
  const int first = model.reg(common, 2), last = model.reg(common, 3);
  QVERIFY(first <= last);
  for (const int bank : {common, bp3, first, last})
    QVERIFY2(!reserved(bank), qPrintable(QString::number(bank)));
  for (int bank = first; bank <= last; ++bank) QVERIFY(model.bankExists(bank));
}

void TestSimProfiles::bank2Block() {
  sim::Model model("nivux-b2");
  QCOMPARE(int(model.reg(0, 0x77)), 4);
  const std::string atFixed = stripped(text_of(model, 0, 0x64, 21));
  for (const char *prefix : {"QD", "KX", "ZT"}) QVERIFY(atFixed.rfind(prefix, 0) != 0);
  QVERIFY(checksum_ok(model, 2));
  const std::string part = stripped(text_of(model, 2, 20, 20));
  QCOMPARE(part.substr(2, 3), std::string("150"));  // ring code
  QCOMPARE(word(model, 2, 40), 4u);
  QVERIFY(word(model, 2, 46, 4) >= 9568);
  // The program reads the block through bank select, so check it over the interface too.
  QCOMPARE(talk(model, write_command(0x40, 2)), std::string("0\r"));
  const std::vector<int> bytes = read_bytes(model, 0, 64);
  QCOMPARE(bytes.size(), std::size_t{64});
  QCOMPARE(bytes[63], int(model.reg(2, 63)));

  model.setFaults({.badIdentityChecksum = true});
  QVERIFY(!checksum_ok(model, 2));
  model.setFaults({});
  QVERIFY(checksum_ok(model, 2));
}

void TestSimProfiles::deviceIdKind() {
  const sim::Model model("devid");
  QCOMPARE(text_of(model, 0, 0x78, 6), std::string("VX27\xC0\xC3"));
  QCOMPARE(word(model, 0, 0x7E), 0x564Bu);
  const int code = model.reg(0, 0x00);
  QCOMPARE(16 - (code & 0x1F), model.profile().singleturnBits);
  const int multiturn[] = {0, 8, 12, 24};
  QCOMPARE(multiturn[(code >> 5) & 3], model.profile().multiturnBits);
}

void TestSimProfiles::foreignMaker() {
  const sim::Model model("foreign");
  QVERIFY(word(model, 0, 0x7E) != 0x564Bu);
  QCOMPARE(model.profile().multiturnBits, 0);
}

QTEST_APPLESS_MAIN(TestSimProfiles)
#include "tst_simprofiles.moc"
