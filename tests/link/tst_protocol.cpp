// The command protocol: each operation's commands and reply forms over a
// pseudo-terminal with a scripted interface, and the position frame decoding.

#include "PtyPeer.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/link/ReplyDecoding.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

namespace {

// The BiSS CRC computed one bit at a time: x^6 + x + 1, start 0, most significant first.
quint8 BitwiseCrc6(int bitCount, quint64 bits) {
  // Shifts the 6-bit register left once per data bit, highest bit first. When the bit leaving at
  // position 5 differs from the data bit, 0x03, the x + 1 terms, is XORed in.
  quint8 crc = 0;
  for (int bit = bitCount - 1; bit >= 0; --bit) {
    const bool feedback = ((crc >> 5) & 1) != (((bits >> bit) & 1) != 0);
    // Masking with 0x3F drops the bit shifted past the register's six bits.
    crc = quint8((crc << 1) & 0x3F);
    if (feedback) crc ^= 0x03;
  }
  return crc;
}

// The interface's reply (without carriage return) to "4" for the given frame.
QByteArray FrameReply(int multiturnBits, int singleturnBits, quint64 multiturn, quint64 singleturn,
                      bool error, bool warning) {
  // Multiturn sits above singleturn, followed by the error and warning bits. These are active low,
  // so a set flag puts a 0 there. Below them comes the inverted CRC of the position and both
  // status bits.
  const int positionBits = multiturnBits + singleturnBits;
  const quint64 position = (multiturn << singleturnBits) | singleturn;
  const quint64 data = (position << 2) | (error ? 0 : 2) | (warning ? 0 : 1);
  const quint64 frame = (data << 6) | (~BitwiseCrc6(positionBits + 2, data) & 0x3F);
  // The frame is positionBits + 8 bits long. Shifting by 56 - positionBits puts its top bit at bit
  // 63, left-aligned in 16 hex digits. For 12 + 19 = 31 position bits the shift is 25.
  return QByteArray::number(frame << (56 - positionBits), 16).rightJustified(16, '0').toUpper();
}

using Commands = QList<QByteArray>;

}  // namespace

class TestProtocol : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PtyPeer> peer;

  // Queues the replies in turn, one for each command the row expects.
  void answerAll(const QList<QByteArray> &answers) {
    for (const QByteArray &answer : answers) peer->answer(answer);
  }

 private slots:
  void init() {
    peer = std::make_unique<PtyPeer>();
    InterfacePort = OpenPort(peer->slavePath());
    QVERIFY(InterfacePort != InvalidPortHandle);
    // Long, so that a loaded machine never turns a reply into a time-out; the rows
    // that want a time-out queue no answer and lower it.
    ReplyTimeoutMs = 5000;
    // Non-empty, so each row shows whether an operation replaces the error text or appends to it.
    // The register rows expect the text replaced, while the position rows expect their words after
    // it.
    CommErrorText = QStringLiteral("earlier words");
  }

  void cleanup() {
    ShutdownProtocol();
    peer.reset();
  }

  void readRegisters_data() {
    QTest::addColumn<quint8>("address");
    QTest::addColumn<quint8>("count");
    QTest::addColumn<QByteArray>("answer");  // empty: no answer at all
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("bytes");  // RegisterBuffer's first bytes afterwards
    QTest::addColumn<QString>("error");

    // The command is R, the count as two digits, a colon, and the address as three decimal digits:
    // 0x42 gives R01:066.
    QTest::newRow("one register") << quint8(0x42) << quint8(1) << QByteArray("0:00:62\r")
                                  << QByteArray("R01:066") << true << QByteArray("\x62\x00", 2) << QString();
    QTest::newRow("hex digits of either case")
        << quint8(0) << quint8(4) << QByteArray("0:00:0a1B2c3D\r") << QByteArray("R04:000") << true
        << QByteArray("\x0A\x1B\x2C\x3D") << QString();
    QTest::newRow("sixty-four registers")
        << quint8(0x40) << quint8(64) << "0:00:" + QByteArray(128, 'F') + "\r" << QByteArray("R64:064")
        << true << QByteArray(64, '\xFF') << QString();
    QTest::newRow("error") << quint8(0x42) << quint8(1) << QByteArray("Error\r") << QByteArray("R01:066")
                           << false << QByteArray(2, 0) << QStringLiteral("Error\r\nCMD: R01:066 RCV: Error");
    QTest::newRow("BiSS time-out") << quint8(0x42) << quint8(1) << QByteArray("3\r") << QByteArray("R01:066")
                                   << false << QByteArray(2, 0)
                                   << QStringLiteral("BiSS Timeout\r\nCMD: R01:066 RCV: 3");
    QTest::newRow("address or length")
        << quint8(0x42) << quint8(1) << QByteArray("2\r") << QByteArray("R01:066") << false
        << QByteArray(2, 0) << QStringLiteral("Address > 127 or DataLength > 64\r\nCMD: R01:066 RCV: 2");
    // A reply starting with 1 means the bank end was reached. The two digits after the colon name
    // how many bytes came, here 02, so AA and BB are taken. The read succeeds but still leaves the
    // message.
    QTest::newRow("bank end takes the named bytes")
        << quint8(0x3E) << quint8(4) << QByteArray("1:02:AABB0000\r") << QByteArray("R04:062") << true
        << QByteArray("\xAA\xBB\x00\x00", 4)
        << QStringLiteral("End of bank reached\r\nCMD: R04:062 RCV: 1:02:AABB0000");
    QTest::newRow("bank end with nothing")
        << quint8(0x3E) << quint8(2) << QByteArray("1:00:0000\r") << QByteArray("R02:062") << false
        << QByteArray(2, 0)
        << QStringLiteral("End of bank reached\r\nCMD: R02:062 RCV: 1:00:0000\r\nNo data read");
    // A named count of 09 against the two asked for still takes only the data present. The third
    // byte compared is zero rather than the 0xEE fill.
    QTest::newRow("bank end naming more than asked")
        << quint8(0x3E) << quint8(2) << QByteArray("1:09:1234\r") << QByteArray("R02:062") << true
        << QByteArray("\x12\x34\x00", 3)
        << QStringLiteral("End of bank reached\r\nCMD: R02:062 RCV: 1:09:1234");
    QTest::newRow("bank end count not a number")
        << quint8(0x3E) << quint8(2) << QByteArray("1:x1:1234\r") << QByteArray("R02:062") << false
        << QByteArray(2, 0) << QStringLiteral("End of bank reached\r\nCMD: R02:062 RCV: 1:x1:1234");
    // Four registers need eight hex digits, and only four came.
    QTest::newRow("too short") << quint8(0) << quint8(4) << QByteArray("0:00:1234\r") << QByteArray("R04:000")
                               << false << QByteArray(4, 0)
                               << QStringLiteral(
                                      "Not enough data received back\r\nCMD: R04:000 RCV: 0:00:1234");
    // 300 digits for one register fail with the same message as a short reply.
    QTest::newRow("far too long") << quint8(0) << quint8(1) << "0:00:" + QByteArray(300, '1') + "\r"
                                  << QByteArray("R01:000") << false << QByteArray(1, 0)
                                  << "Not enough data received back\r\nCMD: R01:000 RCV: 0:00:" +
                                         QString(300, '1');
    QTest::newRow("not hexadecimal")
        << quint8(0) << quint8(2) << QByteArray("0:00:12G4\r") << QByteArray("R02:000") << false
        << QByteArray(2, 0)
        << QStringLiteral("Invalid hexadecimal data received back\r\nCMD: R02:000 RCV: 0:00:12G4");
    QTest::newRow("NUL among the digits")
        << quint8(0) << quint8(2) << QByteArray("0:00:1") + '\0' + "23\r" << QByteArray("R02:000") << false
        << QByteArray(2, 0)
        << QStringLiteral("Invalid hexadecimal data received back\r\nCMD: R02:000 RCV: ") +
               QString::fromLatin1(QByteArray("0:00:1") + '\0' + "23");
    // A good reply cut short is short of data, not unexpected.
    QTest::newRow("cut after the zero")
        << quint8(0x42) << quint8(1) << QByteArray("0\r") << QByteArray("R01:066") << false
        << QByteArray(1, 0) << QStringLiteral("Not enough data received back\r\nCMD: R01:066 RCV: 0");
    QTest::newRow("cut before the data")
        << quint8(0x42) << quint8(1) << QByteArray("0:00\r") << QByteArray("R01:066") << false
        << QByteArray(1, 0) << QStringLiteral("Not enough data received back\r\nCMD: R01:066 RCV: 0:00");
    QTest::newRow("zero, full length, wrong form")
        << quint8(0x42) << quint8(1) << QByteArray("0:00;12\r") << QByteArray("R01:066") << false
        << QByteArray(1, 0) << QStringLiteral("Unexpected result\r\nCMD: R01:066 RCV: 0:00;12");
    QTest::newRow("unknown beginning")
        << quint8(0) << quint8(1) << QByteArray("X:00:12\r") << QByteArray("R01:000") << false
        << QByteArray(1, 0) << QStringLiteral("Unexpected result\r\nCMD: R01:000 RCV: X:00:12");
    // With no queued answer the read times out. The text is then only the USB error, and ErrComm
    // becomes TransactTimeout.
    QTest::newRow("no reply") << quint8(0x42) << quint8(1) << QByteArray() << QByteArray("R01:066") << false
                              << QByteArray(1, 0) << QStringLiteral("USB Comm Err -1");
  }
  void readRegisters() {
    QFETCH(quint8, address);
    QFETCH(quint8, count);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, command);
    QFETCH(bool, result);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    if (answer.isEmpty())
      ReplyTimeoutMs = 100;
    else
      peer->answer(answer);
    // Filled with 0xEE so that each row's expected zeros prove the read wrote or cleared those
    // bytes.
    RegisterBuffer.fill(0xEE);

    QCOMPARE(ReadRegisters(address, count), result);
    QCOMPARE(peer->takeCommands(), Commands{command});
    QCOMPARE(CommErrorText, error);
    // Only a missing reply changes ErrComm. Any reply, even an error, leaves TransactOk.
    QCOMPARE(EncoderPosition.ErrComm, answer.isEmpty() ? TransactTimeout : TransactOk);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(RegisterBuffer.data()), bytes.size()), bytes);
  }

  void writeRegister_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("confirmed") << QByteArray("0\r") << true << QString();
    // The command is Ws, the value as three digits, a colon, and the address as three digits:
    // value 2 at 0x40 gives Ws002:064.
    QTest::newRow("non-writable") << QByteArray("1\r") << false
                                  << QStringLiteral("Non-writable address\r\nCMD: Ws002:064 RCV: 1");
    QTest::newRow("address") << QByteArray("2\r") << false
                             << QStringLiteral("Address > 127\r\nCMD: Ws002:064 RCV: 2");
    QTest::newRow("BiSS time-out") << QByteArray("3\r") << false
                                   << QStringLiteral("BiSS Timeout\r\nCMD: Ws002:064 RCV: 3");
    QTest::newRow("anything else") << QByteArray("ok\r") << false
                                   << QStringLiteral("Unexpected result\r\nCMD: Ws002:064 RCV: ok");
    QTest::newRow("no reply") << QByteArray() << false << QStringLiteral("USB Comm Err -1");
  }
  void writeRegister() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, result);
    QFETCH(QString, error);
    if (answer.isEmpty())
      ReplyTimeoutMs = 100;
    else
      peer->answer(answer);
    // A sentinel that WriteRegister must leave unchanged, whatever the reply.
    EncoderPosition.ErrComm = 12345;
    SelectedBank = 7;

    QCOMPARE(WriteRegister(0x40, 2), result);
    QCOMPARE(peer->takeCommands(), Commands{"Ws002:064"});
    QCOMPARE(CommErrorText, error);
    QCOMPARE(EncoderPosition.ErrComm, 12345);
    // A selection that was not confirmed may or may not have happened.
    QCOMPARE(SelectedBank, result ? quint16(2) : NoBank);
  }

  void writeBlock_data() {
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<Commands>("commands");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    // Each byte goes out as Wbf with a two-digit index and a three-digit value. Then Wcn follows
    // with a two-digit count and a three-digit address: count 3 at 0x10 gives Wcn03:016.
    const Commands all{"Wbf00:007", "Wbf01:200", "Wbf02:000", "Wcn03:016"};
    const QList<QByteArray> filled{"0\r", "0\r", "0\r"};
    // Each fill is confirmed by 0, and the commit by 0:00. A commit answered 0:01 counts as
    // unexpected.
    QTest::newRow("committed") << filled + QList<QByteArray>{"0:00\r"} << all << true << QString();
    // A refused fill stops at once, so no later fill and no commit is sent.
    QTest::newRow("refused fill sends no commit")
        << QList<QByteArray>{"0\r", "1\r"} << all.mid(0, 2) << false
        << QStringLiteral("Buffer write error (idx > 63 or data > 255)\r\nCMD: Wbf01:200 RCV: 1");
    QTest::newRow("unexpected fill reply") << QList<QByteArray>{"?\r"} << all.mid(0, 1) << false
                                           << QStringLiteral("Unexpected result\r\nCMD: Wbf00:007 RCV: ?");
    QTest::newRow("commit BiSS time-out") << filled + QList<QByteArray>{"4\r"} << all << false
                                          << QStringLiteral("BiSS Timeout\r\nCMD: Wcn03:016RCV: 4");
    QTest::newRow("commit address or length")
        << filled + QList<QByteArray>{"3\r"} << all << false
        << QStringLiteral("Address > 127 or Data len > 64 or 0\r\nCMD: Wcn03:016 RCV: 3");
    QTest::newRow("commit CRC") << filled + QList<QByteArray>{"2\r"} << all << false
                                << QStringLiteral("CRC error or incorrect Data len\r\nCMD: Wcn03:016 RCV: 2");
    QTest::newRow("commit non-writable")
        << filled + QList<QByteArray>{"1\r"} << all << false
        << QStringLiteral("Non-writable address or bank end\r\nCMD: Wcn03:016 RCV: 1");
    QTest::newRow("commit unexpected") << filled + QList<QByteArray>{"0:01\r"} << all << false
                                       << QStringLiteral("Unexpected result\r\nCMD: Wcn03:016 RCV: 0:01");
  }
  void writeBlock() {
    QFETCH(QList<QByteArray>, answers);
    QFETCH(Commands, commands);
    QFETCH(bool, result);
    QFETCH(QString, error);
    answerAll(answers);
    WriteBuffer.fill(0);
    WriteBuffer[0] = 7;
    WriteBuffer[1] = 200;
    const TBiSS_bank written = WriteBuffer;

    QCOMPARE(WriteBlock(0x10, 3), result);
    QCOMPARE(peer->takeCommands(), commands);
    QCOMPARE(CommErrorText, error);
    // The block write leaves WriteBuffer as it was, so a retry can send the same bytes.
    QVERIFY(WriteBuffer == written);
  }

  // 65 exceeds the 64-byte buffer, so nothing reaches the peer and an error text is set.
  void writeBlockLongerThanTheBufferSendsNothing() {
    QVERIFY(!WriteBlock(0, 65));
    QVERIFY(!CommErrorText.isEmpty());
    QCOMPARE(peer->takeCommands(), Commands{});
  }

  void requestPosition_data() {
    QTest::addColumn<int>("multiturnBits");
    QTest::addColumn<int>("singleturnBits");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qint32>("errComm");
    QTest::addColumn<bool>("decoded");  // false: the position fields keep their values
    QTest::addColumn<qint32>("multiturn");
    QTest::addColumn<quint32>("singleturn");
    QTest::addColumn<qint64>("both");    // MTST_value
    QTest::addColumn<QString>("flags");  // E error, W warning, C CRC, T time-out
    QTest::addColumn<QString>("appended");

    // Multiturn 5 above 19 singleturn bits that hold 123456: the value MTST_value should decode.
    const qint64 worked = qint64(5) << 19 | 123456;
    const auto decodedRow = [](const char *name, int mt, int st, const QByteArray &answer, qint32 multiturn,
                               quint32 singleturn, qint64 both, const char *flags) {
      QTest::newRow(name) << mt << st << answer << 0 << true << multiturn << singleturn << both
                          << QString(flags) << QString();
    };
    // The reference frame, equal to FrameReply(12, 19, 5, 123456, false, false), as
    // workedExampleMatchesTheReferenceFrame checks.
    decodedRow("good frame", 12, 19, "0053C48190000000\r", 5, 123456, worked, "");
    decodedRow("lower case", 12, 19, "0053c48190000000\r", 5, 123456, worked, "");
    decodedRow("error bit", 12, 19, "0053C4809C000000\r", 5, 123456, worked, "E");
    decodedRow("warning bit", 12, 19, FrameReply(12, 19, 5, 123456, false, true) + "\r", 5, 123456, worked,
               "W");
    decodedRow("bad CRC", 12, 19, "0053C48194000000\r", 5, 123456, worked, "C");
    // 40000 does not fit a signed 16-bit value, so MT_value reads 40000 - 65536 = -25536, while
    // MTST_value keeps 40000.
    decodedRow("multiturn is signed 16-bit", 16, 16, FrameReply(16, 16, 40000, 65535, false, false) + "\r",
               -25536, 65535, qint64(40000) << 16 | 65535, "");
    // Only the low 16 multiturn bits reach MT_value, so it reads 0xCDEF taken as qint16.
    decodedRow("24 + 32 bits", 24, 32, FrameReply(24, 32, 0xABCDEF, 0xFEDCBA98, false, false) + "\r",
               qint16(0xCDEF), 0xFEDCBA98, qint64(0xABCDEF) << 32 | 0xFEDCBA98, "");
    // A frame with no position bits is still decoded, and the error bit still shows.
    decodedRow("no position bits", 0, 0, FrameReply(0, 0, 0, 0, true, false) + "\r", 777, 0, 0, "E");

    const auto stoppedRow = [](const char *name, int mt, const QByteArray &answer, qint32 errComm,
                               const char *flags, const char *appended) {
      // Rows where decoding stops. They expect the 777 and 888 set before the request and the
      // reason appended to CommErrorText.
      QTest::newRow(name) << mt << 19 << answer << errComm << false << 777 << 888u << qint64(0)
                          << QString(flags) << QString::fromLatin1(appended);
    };
    stoppedRow("TIMEOUT", 12, "TIMEOUT\r", 0, "T", "; Timeout! ");
    // One digit short: with the carriage return the reply is 16 characters, not 17.
    stoppedRow("digit lost", 12, "053C48190000000\r", 99, "", "; Received data is not 17 chars long! ");
    stoppedRow("first character G", 12, "G053C48190000000\r", 98, "",
               "; Received data contains unexpected characters! ");
    stoppedRow("colon", 12, "0:00:48190000000\r", 97, "",
               "; Received data contains unexpected character \":\"! ");
    stoppedRow("non-hex inside", 12, "0053C4819000X000\r", 98, "",
               "; Received data contains unexpected characters! ");
    stoppedRow("NUL inside", 12, QByteArray("0053C481") + '\0' + "0000000\r", 98, "",
               "; Received data contains unexpected characters! ");
    // 38 + 19 = 57 position bits, more than the 56 that fit in 16 hex digits beside the 8 status
    // and CRC bits.
    stoppedRow("frame longer than a reply", 38, "0053C48190000000\r", PositionFrameTooLong, "",
               "; Position frame longer than 56 bits! ");
    // A missing reply sets ErrComm to -1 and names that error.
    stoppedRow("no reply", 12, QByteArray(), -1, "", "; Error -1 requesting position data! ");
  }
  void requestPosition() {
    QFETCH(int, multiturnBits);
    QFETCH(int, singleturnBits);
    QFETCH(QByteArray, answer);
    QFETCH(qint32, errComm);
    QFETCH(bool, decoded);
    QFETCH(qint32, multiturn);
    QFETCH(quint32, singleturn);
    QFETCH(qint64, both);
    QFETCH(QString, flags);
    QFETCH(QString, appended);
    if (answer.isEmpty())
      ReplyTimeoutMs = 100;
    else
      peer->answer(answer);
    // RequestPosition takes no lengths, so the frame layout comes from these.
    MultiturnBits = quint8(multiturnBits);
    SingleturnBits = quint8(singleturnBits);
    // A fresh record with markers 777 and 888, so the stopped rows can show the fields were left
    // alone.
    EncoderPosition = TEncoderPosition{};
    EncoderPosition.MT_value = 777;
    EncoderPosition.ST_value = 888;

    RequestPosition();
    QCOMPARE(peer->takeCommands(), Commands{"4"});
    const TEncoderPosition &position = EncoderPosition;
    QCOMPARE(position.ErrComm, errComm);
    QCOMPARE(CommErrorText, QStringLiteral("earlier words") + appended);
    QCOMPARE(position.MT_value, multiturn);
    QCOMPARE(position.ST_value, singleturn);
    QCOMPARE(position.ErrTimeout, flags.contains('T'));
    // The remaining flags and text fields are checked only when the frame was decoded.
    if (!decoded) return;
    QCOMPARE(position.ErrBit, flags.contains('E'));
    QCOMPARE(position.WarnBit, flags.contains('W'));
    QCOMPARE(position.ErrCRC, flags.contains('C'));
    QCOMPARE(position.RxData, QString::fromLatin1(answer.trimmed().toUpper()));
    // RxBinDebug is the reply's value in binary, padded to 64 digits.
    QCOMPARE(position.RxBinDebug,
             QString::number(answer.trimmed().toULongLong(nullptr, 16), 2).rightJustified(64, '0'));
    QCOMPARE(position.MTST_value, both);
  }

  void workedExampleMatchesTheReferenceFrame() {
    QCOMPARE(FrameReply(12, 19, 5, 123456, false, false), QByteArray("0053C48190000000"));
    QCOMPARE(FrameReply(12, 19, 5, 123456, true, false), QByteArray("0053C4809C000000"));
  }

  void everySingleBitFlipIsACrcError() {
    const QByteArray good = "0053C48190000000\r";
    const quint64 raw = good.left(16).toULongLong(nullptr, 16);
    // The 31 position bits and the two status bits sit above the CRC's 6 bits.
    for (int bit = 6 + 25; bit < 64; ++bit) {
      const QByteArray flipped =
          QByteArray::number(raw ^ (quint64(1) << bit), 16).rightJustified(16, '0').toUpper() + "\r";
      TEncoderPosition position;
      QString errors;
      DecodePositionReply(flipped, 12, 19, position, errors);
      // A flipped frame still decodes with ErrComm 0, and only the CRC check flags it.
      QCOMPARE(position.ErrComm, 0);
      QVERIFY2(position.ErrCRC, flipped.constData());
    }
  }

  void bissCrc6MatchesTheBitwiseCrc() {
    // A fixed seed keeps the samples the same on every run.
    QRandomGenerator random(380);
    for (int positionBits = 0; positionBits <= 56; ++positionBits) {
      const int bits = positionBits + 2;
      for (int sample = 0; sample < 20; ++sample) {
        // Shifting right keeps exactly bits random bits, the width of the data being checked.
        const quint64 data = random.generate64() >> (64 - bits);
        // The first argument is the bit count rounded up to 6-bit groups: 33 bits give (33 + 5) /
        // 6 = 6.
        QCOMPARE(BissCrc6((bits + 5) / 6, data), BitwiseCrc6(bits, data));
      }
    }
  }

  void bufferValue_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<quint32>("value");
    QTest::newRow("none") << 0 << 0 << 0u;
    QTest::newRow("two bytes, most significant first") << 0 << 2 << 0x0102u;
    QTest::newRow("four bytes") << 1 << 4 << 0x02030405u;
    // Bytes 0 to 5 hold 1 to 6. Only the last four, 3, 4, 5 and 6, fit in the 32-bit result.
    QTest::newRow("more than four keeps the last four") << 0 << 6 << 0x03040506u;
    // From index 62 only bytes 62 and 63 exist, holding 63 and 64, which gives 0x3F40.
    QTest::newRow("past the bank stops at its end") << 62 << 4 << 0x3F40u;
  }
  void bufferValue() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(quint32, value);
    // Each byte holds its index plus one, so the expected values can be read straight off.
    for (int i = 0; i < 64; ++i) RegisterBuffer[i] = quint8(i + 1);
    QCOMPARE(BufferValue(quint8(first), quint8(count)), value);
    // The text form is the same value in decimal.
    QCOMPARE(BufferValueText(quint8(first), quint8(count)), QString::number(value));
  }

  void shutdownClosesThePortAndEmptiesTheRecords() {
    EncoderSignature.KVT_Serial = QStringLiteral("X");
    EncoderPosition.MT_value = 3;
    // Closes the port init opened and resets the records. The earlier words in CommErrorText are
    // cleared as well.
    ShutdownProtocol();
    QCOMPARE(InterfacePort, InvalidPortHandle);
    QVERIFY(CommErrorText.isEmpty());
    QVERIFY(EncoderSignature.KVT_Serial.isEmpty());
    QCOMPARE(EncoderSignature.EDS_Common_bank_num, NoBank);
    QCOMPARE(EncoderPosition.MT_value, 0);
  }
};

QTEST_GUILESS_MAIN(TestProtocol)
#include "tst_protocol.moc"
