// Each encoder kind's identification and data sheet, as the program will read them.
#include "SimTalk.h"
#include "sim/DebugView.h"

#include <QtTest>

namespace {

// Reads count registers of one bank, starting at first, and takes each as one character without
// trimming. Callers pass the result through stripped.
std::string text_of(const sim::Model &model, int bank, int first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>(model.reg(bank, first + i)));
  return text;
}

// Leading and trailing blanks and control characters off, inner blanks out.
std::string stripped(const std::string &text) {
  // first points at the first byte above a blank. Bytes are compared unsigned, so values of 0x80
  // and above count as visible.
  const auto first =
      std::find_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > ' '; });
  // base() turns the reverse iterator into one past the last visible byte, so [first, last) is the
  // visible span.
  const auto last = std::find_if(text.rbegin(), text.rend(), [](char c) {
                      return static_cast<unsigned char>(c) > ' ';
                    }).base();
  // On text made only of blanks and controls, first is not before last and the result is empty.
  // For example, "  QD 049\r" gives "QD049".
  std::string inner = first < last ? std::string(first, last) : std::string();
  inner.erase(std::remove(inner.begin(), inner.end(), ' '), inner.end());
  return inner;
}

// Combines width registers big-endian, with the first register highest: bytes 0x12 and 0x34 give
// 0x1234. Widths up to 4 fit in unsigned.
unsigned word(const sim::Model &model, int bank, int address, int width = 2) {
  unsigned value = 0;
  for (int i = 0; i < width; ++i) value = value << 8 | model.reg(bank, address + i);
  return value;
}

// Register 63 of a bank must hold the low byte of the sum of registers 0 to 62. A sum of 0x1F3
// must be matched by 0xF3.
bool checksum_ok(const sim::Model &model, int bank) {
  unsigned sum = 0;
  for (int i = 0; i < 63; ++i) sum += model.reg(bank, i);
  return (sum & 0xFF) == model.reg(bank, 63);
}

constexpr int kEdsCommon = sim::kEdsCommonBank;
constexpr int kEdsProfile = sim::kEdsProfileBank;

// Banks the data sheet must not occupy: 0 to 4, 8 to 24 and 223 to 225.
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
  void firmwareAndPartNumber_data();
  void firmwareAndPartNumber();
  void singleturnOnly();
  void dataSheetChecksumFaults();
  void variantsTheRegistersCannotHold_data();
  void variantsTheRegistersCannotHold();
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
  // Every kind in this table carries the same two-byte value at 0x7E; foreignMaker requires the
  // foreign kind to differ.
  QCOMPARE(word(model, 0, 0x7E), 0x564Bu);
  QCOMPARE(int(model.reg(0, 0x77)), marker);
  // The part number text runs over 0x64-0x78; the marker and 0x78 add no character.
  QCOMPARE(QString::fromStdString(stripped(text_of(model, 0, 0x64, 21))), partNumber);
  // The word at 0x2F has its own expected value even for nivux-v1, whose version words start at
  // 0x33 instead.
  QCOMPARE(int(word(model, 0, 0x2F)), versionWord);

  // The BiSS serial number is the maker's base-36 serial text.
  const std::string serial = stripped(text_of(model, 0, 0x5C, 8));
  // stoul with base 36 reads digits and letters, so serial text 1Z gives 1*36+35 = 71. That must
  // equal the four registers from 0x44.
  QCOMPARE(word(model, 0, 0x44, 4), static_cast<unsigned>(std::stoul(serial, nullptr, 36)));

  // The four version words follow each other two registers apart, in the order major, minor, comm
  // and build.
  const unsigned major = word(model, 0, versionAt), minor = word(model, 0, versionAt + 2);
  const unsigned comm = word(model, 0, versionAt + 4), build = word(model, 0, versionAt + 6);
  // The check passes with either major 4, or major 2 with minor at least 3 and comm at least 8.
  // Either way the build must be 1523 or more.
  if (model.family() <= 3) {  // the program's firmware check for NivUX
    QVERIFY(major == 4 || (major == 2 && minor >= 3 && comm >= 8));
    QVERIFY(build >= 1523);
  }
  // An extended serial goes with minor version 5 or more and with bank 1 in the identification
  // role. In that case bank 1's first 16 registers must hold 16 visible characters.
  QCOMPARE(minor >= 5, extendedSerial);
  QCOMPARE(model.registers().bank(1)->role == sim::BankRole::Identification, extendedSerial);
  if (extendedSerial) QCOMPARE(stripped(text_of(model, 1, 0, 16)).size(), std::size_t{16});
}

void TestSimProfiles::dataSheet_data() {
  QTest::addColumn<QString>("profile");
  // The foreign kind is included, so the data sheet layout must hold for it as well.
  for (const char *name : {"nivux", "nivux-v1", "nivux-b2", "dravo", "zt", "foreign"})
    QTest::newRow(name) << name;
}

void TestSimProfiles::dataSheet() {
  QFETCH(QString, profile);
  const sim::Model model(profile.toStdString());
  const int m = model.profile().multiturnBits, s = model.profile().singleturnBits;
  // Register 0x43 holds the total position bits, multiturn plus singleturn.
  QCOMPARE(int(model.reg(0, 0x42)), 0x62);
  QCOMPARE(int(model.reg(0, 0x43)), m + s);
  // Register 0x41 points to the common data-sheet bank, and its register 20 in turn points to the
  // profile bank. Both banks must exist and carry a valid checksum.
  const int common = model.reg(0, 0x41);
  QVERIFY(model.bankExists(common));
  QVERIFY(checksum_ok(model, common));
  const int bp3 = model.reg(common, 20);
  QVERIFY(model.bankExists(bp3));
  QVERIFY(checksum_ok(model, bp3));
  QCOMPARE(int(model.reg(bp3, 10)), m);
  // In the profile bank, register 10 gives the multiturn bits, and registers 12 and 14 add up to
  // the singleturn bits.
  QCOMPARE(model.reg(bp3, 12) + model.reg(bp3, 14), s);
  // Registers 2 and 3 of the common bank bound a range of banks, and every bank in that range must
  // exist.
  const int first = model.reg(common, 2), last = model.reg(common, 3);
  QVERIFY(first <= last);
  // None of the named banks may fall in a reserved range. On failure the bank number is printed.
  for (const int bank : {common, bp3, first, last})
    QVERIFY2(!reserved(bank), qPrintable(QString::number(bank)));
  for (int bank = first; bank <= last; ++bank) QVERIFY(model.bankExists(bank));
}

void TestSimProfiles::bank2Block() {
  sim::Model model("nivux-b2");
  // Marker 4 at 0x77 goes with the bank-2 block checked below.
  QCOMPARE(int(model.reg(0, 0x77)), 4);
  const std::string atFixed = stripped(text_of(model, 0, 0x64, 21));
  // rfind(prefix, 0) can only match at position 0, so this checks that the fixed field does not
  // start with any of the other makers' prefixes.
  for (const char *prefix : {"QD", "KX", "ZT"}) QVERIFY(atFixed.rfind(prefix, 0) != 0);
  QVERIFY(checksum_ok(model, 2));
  // The bank-2 part number takes registers 20 to 39. Its characters 2 to 4 are the ring code, 150
  // here.
  const std::string part = stripped(text_of(model, 2, 20, 20));
  QCOMPARE(part.substr(2, 3), std::string("150"));  // ring code
  // Major version 4 sits at register 40, and a four-register build of at least 9568 sits at
  // register 46.
  QCOMPARE(word(model, 2, 40), 4u);
  QVERIFY(word(model, 2, 46, 4) >= 9568);
  // The program reads the block through bank select, so check it over the interface too.
  QCOMPARE(talk(model, write_command(0x40, 2)), std::string("0\r"));
  const std::vector<int> bytes = read_bytes(model, 0, 64);
  QCOMPARE(bytes.size(), std::size_t{64});
  QCOMPARE(bytes[63], int(model.reg(2, 63)));

  // setFaults replaces the whole fault set, so passing the empty set restores a good checksum.
  model.setFaults({.badIdentityChecksum = true});
  QVERIFY(!checksum_ok(model, 2));
  model.setFaults({});
  QVERIFY(checksum_ok(model, 2));
}

void TestSimProfiles::deviceIdKind() {
  const sim::Model model("devid");
  // The six registers from 0x78 must match these bytes exactly, including the two above 0x7F.
  QCOMPARE(text_of(model, 0, 0x78, 6), std::string("VX27\xC0\xC3"));
  QCOMPARE(word(model, 0, 0x7E), 0x564Bu);
  // Register 0 packs both bit counts. Its low five bits give 16 minus the singleturn bits, and
  // bits 5 and 6 index the multiturn table. A code of 0x43 would mean 13 singleturn and 12
  // multiturn bits.
  const int code = model.reg(0, 0x00);
  QCOMPARE(16 - (code & 0x1F), model.profile().singleturnBits);
  const int multiturn[] = {0, 8, 12, 24};
  QCOMPARE(multiturn[(code >> 5) & 3], model.profile().multiturnBits);
}

void TestSimProfiles::foreignMaker() {
  const sim::Model model("foreign");
  // A kind without the shared value at 0x7E has no multiturn bits.
  QVERIFY(word(model, 0, 0x7E) != 0x564Bu);
  QCOMPARE(model.profile().multiturnBits, 0);
}

void TestSimProfiles::firmwareAndPartNumber_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("firmware");
  QTest::addColumn<QString>("partNumber");
  QTest::addColumn<int>("versionAt");  // bank-0 register of the four version words; -1: bank 2
  QTest::newRow("family 2, old build") << "nivux"
                                       << "2.3.8.1522"
                                       << "QD115-R06-MT12-ST19" << 0x2F;
  // An empty part number keeps the profile's own, which is then compared with itself below.
  QTest::newRow("family 2, last writable protect") << "nivux"
                                                   << "2.5.8.9572"
                                                   << "" << 0x2F;
  QTest::newRow("family 2, old debug layout") << "nivux"
                                              << "2.6.7.9573"
                                              << "" << 0x2F;
  QTest::newRow("family 1") << "nivux-v1"
                            << "2.3.8.2211"
                            << "QD064-P01" << 0x33;
  QTest::newRow("dravo") << "dravo"
                         << "1.4.0.2000"
                         << "KX039-SC-M12-24" << 0x2F;
  QTest::newRow("family 3, 32-bit build") << "nivux-b2"
                                          << "4.1.0.70000"
                                          << "NU115-B2-R06-16-20" << -1;
  // An empty firmware keeps the profile's version, so only the placement and the ring code are
  // checked.
  QTest::newRow("four-bank map kind") << "nivux-map4"
                                      << ""
                                      << "" << 0x2F;
}

// The version and part number land where the program's identification reads them, and
// the part number's ring code sets the code length of the ring.
void TestSimProfiles::firmwareAndPartNumber() {
  QFETCH(QString, profile);
  QFETCH(QString, firmware);
  QFETCH(QString, partNumber);
  QFETCH(int, versionAt);
  // firmware_variant turns the A.B.C.D text into a Variant. The part number is overridden only
  // when the row gives one.
  sim::Variant variant = firmware_variant(firmware.toStdString());
  if (!partNumber.isEmpty()) variant.partNumber = partNumber.toStdString();
  const sim::Model model(profile.toStdString(), 1, {}, variant);
  const sim::Firmware &f = model.profile().firmware;
  // QString::arg renders each field in decimal, so 2.3.8.1522 must come back as the same text.
  if (!firmware.isEmpty())
    QCOMPARE(QString("%1.%2.%3.%4").arg(f.major).arg(f.minor).arg(f.comm).arg(f.svn), firmware);
  if (partNumber.isEmpty()) partNumber = QString::fromStdString(model.profile().partNumber);
  QCOMPARE(QString::fromStdString(model.profile().partNumber), partNumber);

  // A versionAt of -1 selects the bank-2 block: marker 4, version words at 40 to 49 and the part
  // number at 20 to 39. Any other value means bank 0 holds both, under the bank-0 checksum.
  if (versionAt < 0) {
    QCOMPARE(int(model.reg(0, 0x77)), 4);
    QCOMPARE(word(model, 2, 40), f.major);
    QCOMPARE(word(model, 2, 42), f.minor);
    QCOMPARE(word(model, 2, 44), f.comm);
    QCOMPARE(word(model, 2, 46, 4), f.svn);
    QCOMPARE(QString::fromStdString(stripped(text_of(model, 2, 20, 20))), partNumber);
    QVERIFY(checksum_ok(model, 2));
  } else {
    QCOMPARE(word(model, 0, versionAt), f.major);
    QCOMPARE(word(model, 0, versionAt + 2), f.minor);
    QCOMPARE(word(model, 0, versionAt + 4), f.comm);
    QCOMPARE(word(model, 0, versionAt + 6), f.svn);
    QCOMPARE(QString::fromStdString(stripped(text_of(model, 0, 0x64, 21))), partNumber);
    QVERIFY(checksum_ok(model, 0));
  }
  // The ring code is characters 2 to 4 of the part number. QD115-R06-MT12-ST19 gives 115, which
  // lies in 81 to 150 and so expects code length 9.
  const int ringCode = partNumber.mid(2, 3).toInt();
  QCOMPARE(sim::code_length_of(partNumber.toStdString()), ringCode <= 29    ? 6
                                                          : ringCode <= 49  ? 7
                                                          : ringCode <= 80  ? 8
                                                          : ringCode <= 150 ? 9
                                                                            : 10);
}

void TestSimProfiles::singleturnOnly() {
  // There are two routes to a singleturn-only kind: its own profile, or a multiturn profile with
  // the singleturnOnly variant. Both must yield the same data sheet.
  for (const sim::Model &model :
       {sim::Model("nivux-st"), sim::Model("nivux-b2", 1, {}, {.singleturnOnly = true})}) {
    const int s = model.profile().singleturnBits;
    QCOMPARE(model.profile().multiturnBits, 0);
    QCOMPARE(int(model.reg(0, 0x43)), s);
    // With no multiturn bits, register 21 of the common bank, register 0x43 and the singleturn sum
    // all equal the singleturn bits. The 32-bit word at 16 of the profile bank must read 1.
    QCOMPARE(int(model.reg(kEdsCommon, 21)), s);
    QCOMPARE(int(model.reg(kEdsProfile, 10)), 0);
    QCOMPARE(word(model, kEdsProfile, 16, 4), 1u);
    QCOMPARE(model.reg(kEdsProfile, 12) + model.reg(kEdsProfile, 14), s);
    QVERIFY(checksum_ok(model, kEdsCommon) && checksum_ok(model, kEdsProfile));
  }
  // The singleturn kind's part number carries no MT field.
  QVERIFY(sim::Model("nivux-st").profile().partNumber.find("MT") == std::string::npos);
}

// Each part of the data sheet can carry a wrong checksum, so the zero preset refuses.
void TestSimProfiles::dataSheetChecksumFaults() {
  sim::Model model("nivux", 1, {.badEdsProfileChecksum = true});
  // Each checksum fault spoils only its own bank.
  QVERIFY(checksum_ok(model, kEdsCommon));
  QVERIFY(!checksum_ok(model, kEdsProfile));
  // setFaults replaces rather than adds, so the profile-bank fault is gone once only the
  // common-bank fault is set.
  model.setFaults({.badEdsCommonChecksum = true});
  QVERIFY(!checksum_ok(model, kEdsCommon));
  QVERIFY(checksum_ok(model, kEdsProfile));
  talk(model, "FN");  // a fault of the stored data sheet survives the power cycle
  QVERIFY(!checksum_ok(model, kEdsCommon));
}

void TestSimProfiles::variantsTheRegistersCannotHold_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("firmware");
  QTest::addColumn<QString>("partNumber");
  QTest::addColumn<int>("lastBank");
  // Each row asks for one value past what the registers hold. Here 20 characters are given, but
  // 0x64 to 0x78 leaves room for 19 once the marker and 0x78 are skipped.
  QTest::newRow("part number over 19 characters") << "nivux"
                                                  << ""
                                                  << "QD049-R06-MT12-ST19X" << -1;
  // 22 characters are given, but bank 2 has 20 registers for the part number.
  QTest::newRow("bank-2 part number over 20") << "nivux-b2"
                                              << ""
                                              << "NU150-B2-R06-16-20-XYZ" << -1;
  // Build 65536 needs 17 bits, one more than the two-register build word holds.
  QTest::newRow("build over 16 bits") << "nivux"
                                      << "2.5.8.65536"
                                      << "" << -1;
  // 128 is one past bank 127, the highest last bank the register map accepts.
  QTest::newRow("last bank 128") << "nivux"
                                 << ""
                                 << "" << 128;
}

void TestSimProfiles::variantsTheRegistersCannotHold() {
  QFETCH(QString, profile);
  QFETCH(QString, firmware);
  QFETCH(QString, partNumber);
  QFETCH(int, lastBank);
  sim::Variant variant = firmware_variant(firmware.toStdString());
  if (!partNumber.isEmpty()) variant.partNumber = partNumber.toStdString();
  if (lastBank >= 0) variant.lastBank = lastBank;
  // The Model constructor must refuse each such variant with std::invalid_argument.
  QVERIFY_THROWS_EXCEPTION(std::invalid_argument, sim::Model(profile.toStdString(), 1, {}, variant));
}

QTEST_APPLESS_MAIN(TestSimProfiles)
#include "tst_simprofiles.moc"
