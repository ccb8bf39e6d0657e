// Encoder identification of every kind against the simulated interface.

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"

#include <QtTest>

#include <memory>

// Runs ReadEncoderSignature against a sim::PtyServer started for a named profile, then checks the
// family, the signature fields and the CommErrorText it leaves behind. connectTo must come first
// in each test: it starts a fresh server in this object's temporary directory, opens InterfacePort
// on it, and resets the time-out and the error text. cleanup shuts the protocol down before the
// server is dropped. Between those steps, setRegisters, fixBank2Checksum and selectedBank reach
// into the simulator's model to shape or inspect register contents.
class TestIdentification : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir linkDirectory;
  // Replaced by each connectTo, so every test talks to a server of its own.
  std::unique_ptr<sim::PtyServer> server;

  bool connectTo(const std::string &profile, const sim::Faults &faults = {}) {
    // A link of its own, so QSerialPort's lock on the name never meets a test beside it.
    server = std::make_unique<sim::PtyServer>(sim::Options{
        .profile = profile, .linkPath = linkDirectory.filePath("u380").toStdString(), .faults = faults});
    std::string error;
    // A failed start gives a warning and false, so the caller's QVERIFY fails only that test and
    // the rest of the run goes on.
    if (!server->start(&error)) {
      qWarning("%s", error.c_str());
      return false;
    }
    InterfacePort = OpenPort(QString::fromStdString(server->portPath()));
    ReplyTimeoutMs = 5000;
    CommErrorText.clear();
    return InterfacePort != InvalidPortHandle;
  }

  void setRegisters(int bank, int address, const QByteArray &bytes) {
    server->withModel([&](sim::Model &model) {
      // Writes consecutive registers starting at address, one byte each. The quint8 conversion
      // keeps bytes above 0x7F as unsigned values.
      for (int i = 0; i < bytes.size(); ++i) model.setReg(bank, address + i, quint8(bytes.at(i)));
    });
  }

  int selectedBank() {
    int bank = -1;
    server->withModel([&](sim::Model &model) { bank = model.selectedBank(); });
    return bank;
  }

  // The bank-2 identification block with its checksum byte made right again.
  void fixBank2Checksum() {
    server->withModel([](sim::Model &model) {
      quint8 sum = 0;
      // Sums registers 0 to 62 of bank 2, wrapping modulo 256 through quint8, and stores the sum
      // in register 63. For example, bytes 0xF0 and 0x20 with zeros elsewhere give 0x10.
      for (int address = 0; address < 63; ++address) sum = quint8(sum + model.reg(2, address));
      model.setReg(2, 63, sum);
    });
  }

 private slots:
  void cleanup() {
    ShutdownProtocol();
    server.reset();
  }

  void everyKind_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<bool>("result");
    QTest::addColumn<quint8>("family");
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("extendedSerial");
    QTest::newRow("NivUX") << "nivux" << true << FamilyNivUX << "QD049-R06-MT12-ST19"
                           << "2.5.8.9570" << true;
    QTest::newRow("NivUX earlier layout") << "nivux-v1" << true << FamilyNivUXv1 << "QD080-P01-A12"
                                          << "2.3.8.2589" << false;
    QTest::newRow("NivUX bank-2 block") << "nivux-b2" << true << FamilyNivUXBank2 << "NU150-B2-R06-16-20"
                                        << "4.2.0.10234.5A17C0DE" << false;
    QTest::newRow("Dravo") << "dravo" << true << FamilyDravo << "KX064-SC-M12-24" << QString() << false;
    QTest::newRow("ZT") << "zt" << true << FamilyZT << "ZT50-1025-M13" << QString() << false;
    QTest::newRow("another maker") << "foreign" << false << FamilyUnknown << QString() << QString() << false;
  }
  void everyKind() {
    QFETCH(QString, profile);
    QFETCH(bool, result);
    QFETCH(quint8, family);
    QFETCH(QString, partNumber);
    QFETCH(QString, version);
    QFETCH(bool, extendedSerial);
    QVERIFY(connectTo(profile.toStdString()));
    // Reset before the read, so a family left behind by an earlier test cannot pass the comparison
    // below.
    EncoderFamily = FamilyUnknown;

    QCOMPARE(ReadEncoderSignature(), result);
    const TEncoderSignature &signature = EncoderSignature;
    QCOMPARE(EncoderFamily, family);
    QCOMPARE(signature.Profile, 0x62);
    QCOMPARE(signature.EDS_Common_bank_num, quint16(40));
    // An empty column means the profile has nothing to compare for that field, so the field goes
    // unchecked.
    if (!partNumber.isEmpty()) QCOMPARE(signature.KVT_PartNumber, partNumber);
    if (!version.isEmpty()) QCOMPARE(signature.KVT_FWverStr, version);
    if (result) {
      QVERIFY(!signature.KVT_Serial.isEmpty());
      QVERIFY(CommErrorText.isEmpty());
    }
    // Only the NivUX row expects an extended serial. Every other row expects it empty, including
    // the failing row.
    QCOMPARE(!signature.KVT_ExtendedSerial.isEmpty(), extendedSerial);
  }

  void deviceIdKindTakesItsLengthsFromRegister0_data() {
    QTest::addColumn<int>("register0");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("multiturnBits");
    QTest::addColumn<int>("singleturnBits");
    // -1 leaves register 0 as the devid profile sets it.
    QTest::newRow("profile's own") << -1 << true << 12 << 13;
    QTest::newRow("code 10, multiturn code 1") << 0x2A << true << 8 << 6;
    QTest::newRow("code 3, multiturn code 3") << 0x63 << true << 24 << 13;
    QTest::newRow("unknown code keeps the lengths") << 0x02 << false << 1 << 2;
  }
  void deviceIdKindTakesItsLengthsFromRegister0() {
    QFETCH(int, register0);
    QFETCH(bool, result);
    QFETCH(int, multiturnBits);
    QFETCH(int, singleturnBits);
    QVERIFY(connectTo("devid"));
    if (register0 >= 0) setRegisters(0, 0x00, QByteArray(1, char(register0)));
    // Sentinel values. The failing row expects 1 and 2 afterwards, which proves that an unknown
    // code left the lengths alone.
    MultiturnBits = 1;
    SingleturnBits = 2;
    EdsDataLength = 0;

    QCOMPARE(ReadEncoderSignature(), result);
    QCOMPARE(EncoderFamily, FamilyDeviceId);
    QCOMPARE(EncoderSignature.DeviceID, Q_UINT64_C(0x56583237C0C3));
    QCOMPARE(MultiturnBits, multiturnBits);
    QCOMPARE(SingleturnBits, singleturnBits);
    // Only a successful read sets the data length, to the sum of both lengths: 8 + 6 = 14 for code
    // 10.
    if (result) QCOMPARE(EdsDataLength, multiturnBits + singleturnBits);
  }

  void serialNumberInBase36_data() {
    QTest::addColumn<quint32>("serial");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("zero") << 0u << "000000";
    QTest::newRow("last digit") << 35u << "00000Z";
    QTest::newRow("carry") << 36u << "000010";
    // 36^6 is 2176782336, so this serial is one more than that. Only six base-36 digits are kept,
    // so the seventh digit falls off and 000001 is left.
    QTest::newRow("higher digits fall off") << 2176782337u << "000001";  // 36^6 + 1
  }
  void serialNumberInBase36() {
    QFETCH(quint32, serial);
    QFETCH(QString, decoded);
    QVERIFY(connectTo("nivux"));
    // Stores the serial as four bytes from register 0x44, most significant first. For example, 36
    // becomes hex 24, padded to 00000024, which gives bytes 00 00 00 24.
    setRegisters(0, 0x44, QByteArray::fromHex(QByteArray::number(serial, 16).rightJustified(8, '0')));
    QVERIFY(ReadEncoderSignature());
    QCOMPARE(EncoderSignature.SerialNumber, serial);
    QCOMPARE(EncoderSignature.KVT_SerialDecoded, decoded);
  }

  void partNumberPrefixOverridesTheBank2Marker() {
    QVERIFY(connectTo("dravo"));
    // Puts 4 in register 0x77, the marker named in the test. The family must still come from the
    // Dravo part number, and bank 2 must not be left selected.
    setRegisters(0, 0x77, QByteArray(1, 4));
    QVERIFY(ReadEncoderSignature());
    QCOMPARE(EncoderFamily, FamilyDravo);
    QVERIFY(selectedBank() != 2);
  }

  void minorVersion4ReadsNoExtendedSerial() {
    QVERIFY(connectTo("nivux"));
    // Writes 00 04 starting at register 0x31. The read must report this as minor version 4, skip
    // the extended serial, and leave bank 0 selected.
    setRegisters(0, 0x31, QByteArray("\x00\x04", 2));
    QVERIFY(ReadEncoderSignature());
    QCOMPARE(EncoderSignature.KVT_FWverMinor, 4u);
    QCOMPARE(EncoderSignature.KVT_ExtendedSerial, QString());
    QCOMPARE(selectedBank(), 0);
  }

  void badBank2ChecksumFailsOnce() {
    sim::Faults faults;
    faults.badIdentityChecksum = true;
    QVERIFY(connectTo("nivux-b2", faults));
    QVERIFY(!ReadEncoderSignature());
    QCOMPARE(EncoderFamily, FamilyNivUXBank2);
    // The checksum message must appear exactly once, as the last part of the text and joined to
    // the earlier words by "; ".
    QCOMPARE(CommErrorText.count(QStringLiteral("Encoder signature Checksum failed")), 1);
    QVERIFY(CommErrorText.endsWith(QStringLiteral("; Encoder signature Checksum failed")));
    // The fields read before the check stay.
    QCOMPARE(EncoderSignature.KVT_PartNumber, QStringLiteral("NU150-B2-R06-16-20"));
  }

  void longSerialTextLeavesNoDecodedSerial() {
    QVERIFY(connectTo("nivux-b2"));
    // Sixteen characters fill the serial text, and for text this long the decoded serial must stay
    // empty. The checksum is recomputed afterwards so the block still passes its check.
    setRegisters(2, 0x00, QByteArray("ABCDEFGHIJKLMNOP"));
    fixBank2Checksum();
    QVERIFY(ReadEncoderSignature());
    QCOMPARE(EncoderSignature.KVT_Serial, QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(EncoderSignature.KVT_SerialDecoded, QString());
  }

  void noEncoderFailsWithTheWords() {
    QVERIFY(connectTo("none"));
    // A stale serial that the failed read must clear.
    EncoderSignature.KVT_Serial = QStringLiteral("old");
    QVERIFY(!ReadEncoderSignature());
    // The failure text starts with the BiSS time-out message and the first command sent, a
    // 64-register read at address 64.
    QVERIFY2(CommErrorText.startsWith(QStringLiteral("BiSS Timeout\r\nCMD: R64:064")),
             qPrintable(CommErrorText));
    QCOMPARE(EncoderSignature.KVT_Serial, QString());
    QCOMPARE(EncoderSignature.EDS_Common_bank_num, NoBank);
  }
};

QTEST_GUILESS_MAIN(TestIdentification)
#include "tst_identification.moc"
