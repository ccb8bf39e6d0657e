// What the Direct registers page derives from the registers and the part number.

#include "logic/tools/EncoderData.h"

#include <QTest>

// The slots are declared here and defined below; QTEST_APPLESS_MAIN runs them without creating an
// application object.
class TestEncoderData : public QObject {
  Q_OBJECT

 private slots:
  void derivedFromPartNumber_data();
  void derivedFromPartNumber();
  void clockMarker_data();
  void clockMarker();
  void scaleAndMagnetFromPartNumber();
  void standardRegisterTexts();
  void foreignManufacturer();
  void firmwareSupport_data();
  void firmwareSupport();
  void firmwareGates_data();
  void firmwareGates();
  void registerByteFromEdit_data();
  void registerByteFromEdit();
};

// Each row gives a part number, family and build, followed by the ring code, code length, ring
// diameter, and air-gap K and N expected from them.
void TestEncoderData::derivedFromPartNumber_data() {
  QTest::addColumn<QString>("partNumber");
  QTest::addColumn<quint8>("family");
  QTest::addColumn<int>("build");
  QTest::addColumn<int>("ringCode");
  QTest::addColumn<int>("codeLength");
  QTest::addColumn<float>("diameter");
  QTest::addColumn<float>("k");
  QTest::addColumn<float>("n");

  // The ring code is read from characters 2 to 4 of the part number, "049" in QD049R10, and
  // whatever follows those characters does not change the result.
  QTest::newRow("ring 49") << "QD049R10" << FamilyNivUX << 9900 << 49 << 7 << 42.1f << -83.55634f << 846.1f;
  QTest::newRow("ring 22") << "QD022" << FamilyNivUX << 9900 << 22 << 6 << 18.3f << -95.492966f << 977.1f;
  // Ring 30 shares code length 7 and the K and N of ring 49 but has no diameter of its own, which
  // shows as 1.0; ring 81 likewise takes code 9 with diameter 1.0.
  QTest::newRow("ring 30 is code 7") << "QD030" << FamilyNivUX << 9900 << 30 << 7 << 1.0f << -83.55634f
                                     << 846.1f;
  QTest::newRow("ring 80") << "QD080" << FamilyNivUX << 9900 << 80 << 8 << 72.8f << -71.61973f << 682.0f;
  QTest::newRow("ring 81 is code 9") << "QD081" << FamilyNivUX << 9900 << 81 << 9 << 1.0f << -70.293434f
                                     << 735.0f;
  QTest::newRow("ring 150") << "QD150" << FamilyNivUX << 9900 << 150 << 9 << 143.398f << -70.293434f
                            << 735.0f;
  // Beyond ring 150 the code length is 10 and K and N are zero.
  QTest::newRow("ring 151") << "QD151" << FamilyNivUX << 9900 << 151 << 10 << 1.0f << 0.0f << 0.0f;
  // For QD115 the build decides N: below 9860 it is 695, and from 9860 on it is 735, while K stays
  // the same.
  QTest::newRow("QD115 before 9860") << "QD115B22" << FamilyNivUX << 9859 << 115 << 9 << 109.096f
                                     << -70.293434f << 695.0f;
  QTest::newRow("QD115 from 9860") << "QD115B22" << FamilyNivUX << 9860 << 115 << 9 << 109.096f << -70.293434f
                                   << 735.0f;
  // The second family gives a different K and N than the first for the same ring 115, and for code
  // length 8 it gives none at all.
  QTest::newRow("family 3, code 9") << "NX115" << FamilyNivUXBank2 << 15 << 115 << 9 << 109.096f << -71.61973f
                                    << 730.0f;
  QTest::newRow("family 3, code 8") << "NX064" << FamilyNivUXBank2 << 15 << 64 << 8 << 57.3f << 0.0f << 0.0f;
  // For ZT parts the ring code is still read from the same characters, giving 504, but the code
  // length, K and N do not depend on it.
  QTest::newRow("ZT5 whatever the ring")
      << "ZT5049" << FamilyZT << 9900 << 504 << 5 << 1.0f << -119.36621f << 1236.0f;
  // A ring that is not a number, a part number under five characters, and an empty one all fall
  // back to ring code 222, code length 10, diameter 1.0, and K and N of zero.
  QTest::newRow("ring not a number") << "QDX49" << FamilyNivUX << 9900 << 222 << 10 << 1.0f << 0.0f << 0.0f;
  QTest::newRow("too short") << "QD04" << FamilyNivUX << 9900 << 222 << 10 << 1.0f << 0.0f << 0.0f;
  QTest::newRow("empty") << "" << FamilyUnknown << 0 << 222 << 10 << 1.0f << 0.0f << 0.0f;
}

void TestEncoderData::derivedFromPartNumber() {
  QFETCH(QString, partNumber);
  QFETCH(quint8, family);
  QFETCH(int, build);
  // Rows keep the build as an int, and it is converted here to the quint32 the function takes.
  const TEncoderData data = DeriveEncoderData(partNumber, family, static_cast<quint32>(build));
  // QTEST compares each field against the column of that name in the current row.
  QTEST(data.RingCode, "ringCode");
  QTEST(data.CodeLength, "codeLength");
  QTEST(data.RingDiameter, "diameter");
  QTEST(data.AirGap.K, "k");
  QTEST(data.AirGap.N, "n");
}

void TestEncoderData::clockMarker_data() {
  QTest::addColumn<QString>("partNumber");
  QTest::addColumn<int>("clock");  // 0: the part number says nothing

  // The marker counts only from the second character on: R06 or P0 at the start gives nothing,
  // while anywhere after gives 64.
  QTest::newRow("R06 at character 1") << "R06049" << 0;
  QTest::newRow("R06 at character 2") << "QR06049" << 64;
  QTest::newRow("R06 later") << "QD049R06" << 64;
  QTest::newRow("P0 at character 1") << "P0D049" << 0;
  QTest::newRow("P0 later") << "QD049P01" << 64;
  QTest::newRow("no marker") << "QD049R10" << 0;
}

void TestEncoderData::clockMarker() {
  QFETCH(QString, partNumber);
  // An empty optional becomes 0, the column's value for a part number that names no clock.
  QTEST(EncoderClockMhz(partNumber).value_or(0), "clock");
}

void TestEncoderData::scaleAndMagnetFromPartNumber() {
  // The digits after the first six characters give the scale, 250 here; a non-number, or a part
  // number too short to hold them, gives 1.
  QCOMPARE(ZtScaleNominator("ZT5049250A"), 250);
  QCOMPARE(ZtScaleNominator("ZT5049X50A"), 1);
  QCOMPARE(ZtScaleNominator("ZT5"), 1);
  // The magnet type is "12" for this part number, and an empty string when the part number carries
  // no magnet part.
  QCOMPARE(DravoMagnetType("KX064-SC-M12-24"), QString("12"));
  QCOMPARE(DravoMagnetType("KX049"), QString());
}

namespace {
// Fills a zeroed bank with fixed register values and puts the two manufacturer bytes at 0x3E and
// 0x3F, in the order the caller gives.
TBiSS_bank StandardRegisters(quint8 manufacturerLow, quint8 manufacturerHigh) {
  TBiSS_bank registers{};
  registers[0x00] = 0x00;
  registers[0x01] = 0x05;
  registers[0x02] = 0x62;
  registers[0x03] = 0x1F;
  // The serial and device bytes are laid out in address order, and the texts below show them in
  // that same order, so the first byte becomes the leading hex digits.
  const quint8 serial[] = {0x12, 0x34, 0xAB, 0x0C};
  std::copy(std::begin(serial), std::end(serial), registers.begin() + 0x04);
  const quint8 device[] = {0x56, 0x58, 0x32, 0x37, 0xC0, 0xC3};
  std::copy(std::begin(device), std::end(device), registers.begin() + 0x38);
  registers[0x3E] = manufacturerLow;
  registers[0x3F] = manufacturerHigh;
  return registers;
}
}  // namespace

void TestEncoderData::standardRegisterTexts() {
  const TStandardRegisterTexts texts = StandardRegisterTexts(StandardRegisters(0x56, 0x4B));
  QCOMPARE(texts.BankSelect, QString("0x00"));
  QCOMPARE(texts.EdsBank, QString("0x05"));
  QCOMPARE(texts.ProfileId, QString("0x62"));
  QCOMPARE(texts.ProfileName, QString("Profile BP3"));
  QCOMPARE(texts.ScdLength, QString("0x1F"));
  // 0x1F is shown in decimal as well, 31.
  QCOMPARE(texts.ScdLengthText, QString("SCD Length = 31"));
  QCOMPARE(texts.SerialNumber, QString("0x1234AB0C"));
  QCOMPARE(texts.DeviceId, QString("0x56583237C0C3"));
  // The id puts the byte at 0x3F first, 0x4B then 0x56, and the quoted text is the two bytes as
  // characters in address order.
  QCOMPARE(texts.ManufacturerId, QString("0x4B56 = \"VK\""));
  // Only this byte order names the maker and sets IsMaker.
  QCOMPARE(texts.Manufacturer, QString("KVT"));
  QVERIFY(texts.IsMaker);
}

void TestEncoderData::foreignManufacturer() {
  // The maker's two bytes in the other order are someone else.
  TBiSS_bank registers = StandardRegisters(0x4B, 0x56);
  // 0x10 is a profile id with no name, so ProfileName falls back to "Unknown Profile".
  registers[0x02] = 0x10;
  const TStandardRegisterTexts texts = StandardRegisterTexts(registers);
  QCOMPARE(texts.ManufacturerId, QString("0x564B = \"KV\""));
  QCOMPARE(texts.Manufacturer, QString("unknown"));
  QCOMPARE(texts.ProfileName, QString("Unknown Profile"));
  QVERIFY(!texts.IsMaker);
}

void TestEncoderData::firmwareSupport_data() {
  QTest::addColumn<int>("major");
  QTest::addColumn<int>("minor");
  QTest::addColumn<int>("comm");
  QTest::addColumn<bool>("supported");

  // Major, minor and comm are each judged on their own rather than as one ordered version: 2.3.8
  // passes while both the higher 2.4.0 and the lower 2.2.9 fail, and 3.9.9 fails.
  QTest::newRow("2.3.8") << 2 << 3 << 8 << true;
  QTest::newRow("2.4.0: each number on its own") << 2 << 4 << 0 << false;
  QTest::newRow("2.2.9") << 2 << 2 << 9 << false;
  QTest::newRow("2.5.12") << 2 << 5 << 12 << true;
  QTest::newRow("4.0.0") << 4 << 0 << 0 << true;
  QTest::newRow("3.9.9") << 3 << 9 << 9 << false;
}

void TestEncoderData::firmwareSupport() {
  QFETCH(int, major);
  QFETCH(int, minor);
  QFETCH(int, comm);
  QTEST(IsFirmwareSupported(major, minor, comm), "supported");
}

void TestEncoderData::firmwareGates_data() {
  QTest::addColumn<quint8>("family");
  QTest::addColumn<int>("minor");
  QTest::addColumn<int>("build");
  QTest::addColumn<bool>("writeProtect");
  QTest::addColumn<bool>("multiturnArc");
  QTest::addColumn<bool>("persistentStatus");
  QTest::addColumn<bool>("extendedSerial");

  // Reading down the builds of minor 3: WriteProtect turns on at 1523 and is off again at 9573,
  // MultiturnArc turns on at 2211, and PersistentStatus turns on at 9568; ExtendedSerial is on
  // only in the minor 5 row.
  QTest::newRow("build 1522") << FamilyNivUX << 3 << 1522 << false << false << false << false;
  QTest::newRow("build 1523") << FamilyNivUX << 3 << 1523 << true << false << false << false;
  QTest::newRow("build 2211") << FamilyNivUX << 3 << 2211 << true << true << false << false;
  QTest::newRow("build 9568") << FamilyNivUX << 3 << 9568 << true << true << true << false;
  QTest::newRow("build 9573") << FamilyNivUX << 3 << 9573 << false << true << true << false;
  QTest::newRow("minor 5") << FamilyNivUX << 5 << 9900 << false << true << true << true;
  // For the second family with build 15, every gate except ExtendedSerial is on.
  QTest::newRow("family 3, any build") << FamilyNivUXBank2 << 1 << 15 << true << true << true << false;
}

void TestEncoderData::firmwareGates() {
  QFETCH(quint8, family);
  QFETCH(int, minor);
  QFETCH(int, build);
  TEncoderSignature signature;
  // The major version follows the family, 4 for the second family and 2 otherwise, so each row
  // only needs to state minor and build.
  signature.KVT_FWverMajor = family == FamilyNivUXBank2 ? 4 : 2;
  signature.KVT_FWverMinor = minor;
  signature.KVT_FWverSVN = build;
  const TFirmwareGates gates = FirmwareGates(family, signature);
  QTEST(gates.WriteProtect, "writeProtect");
  QTEST(gates.MultiturnArc, "multiturnArc");
  QTEST(gates.PersistentStatus, "persistentStatus");
  QTEST(gates.ExtendedSerial, "extendedSerial");
}

void TestEncoderData::registerByteFromEdit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");  // -1: refused

  // Leading and trailing whitespace, tabs and line ends included, is ignored, and what remains
  // must be wholly a decimal number or a 0x or 0X hexadecimal one from 0 to 255.
  QTest::newRow("hexadecimal with blanks") << "  0x1F " << 31;
  QTest::newRow("decimal") << "31" << 31;
  QTest::newRow("upper-case prefix") << "0XB7" << 0xB7;
  QTest::newRow("largest") << "255" << 255;
  QTest::newRow("zero") << "0" << 0;
  // Values above 255, signs, and any text before, after or inside the number refuse the whole
  // input rather than letting a part of it be parsed.
  QTest::newRow("too large") << "256" << -1;
  QTest::newRow("hexadecimal too large") << "0x100" << -1;
  QTest::newRow("negative") << "-1" << -1;
  QTest::newRow("letters") << "abc" << -1;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("prefix only") << "0x" << -1;
  QTest::newRow("blank inside") << "1 2" << -1;
  // A mistyped value must never reach the key or command register.
  QTest::newRow("digits before the prefix") << "990x1" << -1;
  QTest::newRow("letters before the prefix") << "ab0x10" << -1;
  QTest::newRow("prefix twice") << "0x0x12" << -1;
  QTest::newRow("number before a second number") << "5 0x7" << -1;
  QTest::newRow("blank after the prefix") << "0x 12" << -1;
  QTest::newRow("sign after the prefix") << "0x+12" << -1;
  QTest::newRow("sign before decimal digits") << "+12" << -1;
  QTest::newRow("tab around") << "\t0x0A\n" << 10;
}

void TestEncoderData::registerByteFromEdit() {
  QFETCH(QString, text);
  const std::optional<quint8> value = ParseRegisterByte(text);
  // A refused input is an empty optional, mapped to -1, which no byte value can equal.
  QTEST(value ? int{*value} : -1, "value");
}

QTEST_APPLESS_MAIN(TestEncoderData)
#include "tst_encoderdata.moc"
