// The transport over a real pseudo-terminal, the far end scripted by PtyPeer.

#include "PtyPeer.h"
#include "link/Serial_driver.h"

#include <QSerialPort>
#include <QtTest>

#include <memory>

// Each test slot runs between init and cleanup. As a result, every test gets a new scripted peer
// and a newly opened port, and the shared settings ReplyTimeoutMs, LogCommsEnabled and CommLog
// start from the same values.
class TestSerialDriver : public QObject {
  Q_OBJECT

 private:
  // The peer is rebuilt in every init. hangUpBeforeTheCommandIsAPortFailure resets it before
  // sending a command, so the port's far side is gone.
  std::unique_ptr<PtyPeer> peer;
  TPortHandle port = InvalidPortHandle;

  // Waits until bytes are readable in the port's queue without reading them.
  bool waitQueued() {
    // The descriptor is polled directly instead of going through QSerialPort, so the bytes stay in
    // the system's queue and are not pulled into the port object's buffer.
    pollfd descriptor{port->handle(), POLLIN, 0};
    // The result is true only when the one descriptor is reported within 5000 ms. A time-out (0)
    // or an error (-1) gives false.
    return ::poll(&descriptor, 1, 5000) == 1;
  }

 private slots:
  void init() {
    peer = std::make_unique<PtyPeer>();
    // The port is opened on the peer's slave path. The test stops here if OpenPort gives back the
    // invalid handle.
    port = OpenPort(peer->slavePath());
    QVERIFY(port != InvalidPortHandle);
    // Generous, so that a loaded machine never turns a reply into a time-out.
    ReplyTimeoutMs = 5000;
    LogCommsEnabled = false;
    // Clearing the log means each test's log comparison sees only its own exchange.
    CommLog.clear();
  }

  void cleanup() {
    ClosePort(port);
    peer.reset();
  }

  // These checks cover the line settings OpenPort applies, then the exclusive open.
  void openedAt115200With8N1() {
    QCOMPARE(port->baudRate(), 115200);
    QCOMPARE(port->dataBits(), QSerialPort::Data8);
    QCOMPARE(port->parity(), QSerialPort::NoParity);
    QCOMPARE(port->stopBits(), QSerialPort::OneStop);
    // Exclusive: a second open of the same device fails.
    TPortHandle second = OpenPort(peer->slavePath());
    QCOMPARE(second, InvalidPortHandle);
  }

  // A reply is complete at its carriage return when the expected length is 0, or once at least
  // expectedLength bytes have come in. Every byte read by then is kept. For example, with length
  // 4, "12" followed 50 ms later by "34" gives "1234", while a single "123456" is kept whole.
  void completesWhenTheReplyIsComplete_data() {
    QTest::addColumn<PtyPeer::Answer>("answer");
    QTest::addColumn<quint32>("expectedLength");
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("carriage return in the second piece")
        << PtyPeer::Answer{{0, "U38", false}, {50, "0\r", false}} << 0u << QByteArray("U380\r");
    QTest::newRow("bytes after the carriage return kept")
        << PtyPeer::Answer{{0, "abc\rd", false}} << 0u << QByteArray("abc\rd");
    QTest::newRow("more bytes than the expected length kept")
        << PtyPeer::Answer{{0, "123456", false}} << 4u << QByteArray("123456");
    QTest::newRow("expected length reached over pieces")
        << PtyPeer::Answer{{0, "12", false}, {50, "34", false}} << 4u << QByteArray("1234");
  }
  void completesWhenTheReplyIsComplete() {
    QFETCH(PtyPeer::Answer, answer);
    QFETCH(quint32, expectedLength);
    QFETCH(QByteArray, reply);
    peer->answer(answer);
    // Because the reply starts as "left over", the comparison below proves that Transact replaces
    // the buffer rather than appending to it.
    QByteArray received = "left over";
    QCOMPARE(Transact(port, "v", expectedLength, received), TransactOk);
    QCOMPARE(received, reply);
    // The peer must have seen exactly one command, so the exchange does not send the command
    // twice.
    QCOMPARE(peer->takeCommands(), QList<QByteArray>{"v"});
  }

  // On a time-out, the reply holds exactly the bytes that came in (nothing for a silent device).
  // The log still gets one TX line and one RX line, each ended by CR LF.
  void timeOutKeepsThePartialReplyAndLogsBothLines_data() {
    QTest::addColumn<QByteArray>("partial");
    QTest::addColumn<QString>("log");
    QTest::newRow("silent device") << QByteArray() << QStringLiteral("TX:v\r\nRX:\r\n");
    QTest::newRow("no carriage return") << QByteArray("U38") << QStringLiteral("TX:v\r\nRX:U38\r\n");
  }
  void timeOutKeepsThePartialReplyAndLogsBothLines() {
    QFETCH(QByteArray, partial);
    QFETCH(QString, log);
    if (!partial.isEmpty()) peer->answer(partial);
    // A short limit keeps the test fast, since the time-out is the expected outcome.
    ReplyTimeoutMs = 100;
    LogCommsEnabled = true;
    QByteArray reply = "left over";
    QCOMPARE(Transact(port, "v", 0, reply), TransactTimeout);
    QCOMPARE(reply, partial);
    QCOMPARE(CommLog, log);
  }

  void completeReplyLoggedWithItsCarriageReturn() {
    peer->answer("U380-4K\r");
    LogCommsEnabled = true;
    QByteArray reply;
    QCOMPARE(Transact(port, "v", 0, reply), TransactOk);
    // The RX line keeps the reply's own carriage return, so the logged line ends in "\r\r\n".
    QCOMPARE(CommLog, QStringLiteral("TX:v\r\nRX:U380-4K\r\r\n"));
  }

  // The answer comes 300 ms after the command, past the 100 ms limit. That late text is not lost:
  // the next Transact returns it at the start of its reply.
  void lateReplyBeginsTheNextReply() {
    peer->answer(PtyPeer::Answer{{300, "late\r", false}});
    ReplyTimeoutMs = 100;
    QByteArray reply;
    QCOMPARE(Transact(port, "v", 0, reply), TransactTimeout);
    // This waits until the peer has actually sent "late\r", so those bytes are queued before the
    // next command goes out.
    QVERIFY(peer->waitAnswered());
    peer->answer("next\r");
    ReplyTimeoutMs = 5000;
    QCOMPARE(Transact(port, "i", 0, reply), TransactOk);
    QVERIFY2(reply.startsWith("late\r"), reply.constData());
  }

  void purgeEmptiesBothQueues() {
    // One part already taken into the port object, one still in the system's queue.
    peer->send("ab");
    // waitForReadyRead moves "ab" into QSerialPort's own buffer.
    QVERIFY(port->waitForReadyRead(5000));
    peer->send("cd");
    // This confirms that "cd" is readable at the descriptor and still outside the port object.
    QVERIFY(waitQueued());
    QVERIFY(PurgePort(port));
    ReplyTimeoutMs = 100;
    QByteArray reply = "left over";
    // Once both queues are emptied, even a 1-byte reply times out, and the reply comes back empty
    // rather than "left over".
    QVERIFY(!ReceiveReply(port, 1, reply));
    QCOMPARE(reply, QByteArray());
  }

  void receiveReplyTakesWhatIsStillSent() {
    peer->send("TIMEOUT\r");
    QByteArray reply;
    // With an expected length of 8, ReceiveReply succeeds as soon as the 8 bytes "TIMEOUT\r"
    // arrive.
    QVERIFY(ReceiveReply(port, 8, reply));
    QCOMPARE(reply, QByteArray("TIMEOUT\r"));
  }

  void invalidHandleSendsAndLogsNothing() {
    LogCommsEnabled = true;
    QByteArray reply = "untouched";
    // Every entry point refuses the invalid handle without touching the reply or the log. Transact
    // reports TransactNoPort, and the others return false.
    QCOMPARE(Transact(InvalidPortHandle, "v", 0, reply), TransactNoPort);
    QVERIFY(!ReceiveReply(InvalidPortHandle, 100, reply));
    QVERIFY(!PurgePort(InvalidPortHandle));
    QCOMPARE(reply, QByteArray("untouched"));
    QCOMPARE(CommLog, QString());
    TPortHandle none = InvalidPortHandle;
    QVERIFY(!ClosePort(none));
    QCOMPARE(OpenPort(QStringLiteral("/nonexistent/tty")), InvalidPortHandle);
  }

  void hangUpDuringTheExchangeIsAPortFailure() {
    // The peer sends "U3", then 50 ms later a piece with no bytes and the flag set, which this
    // test treats as the hang-up.
    peer->answer(PtyPeer::Answer{{0, "U3", false}, {50, {}, true}});
    QByteArray reply;
    // Status codes below TransactTimeout are the failures of the port itself.
    QVERIFY(Transact(port, "v", 0, reply) < TransactTimeout);
    // The next command finds the port gone as well, at once.
    QVERIFY(Transact(port, "v", 0, reply) < TransactTimeout);
  }

  void hangUpBeforeTheCommandIsAPortFailure() {
    peer.reset();
    QByteArray reply = "untouched";
    const qint32 status = Transact(port, "v", 0, reply);
    // The handle itself is valid, so the failure must differ from TransactNoPort. The status is
    // printed if the check fails.
    QVERIFY2(status < TransactTimeout && status != TransactNoPort, QByteArray::number(status));
  }
};

// This creates a QCoreApplication without any GUI to run the slots.
QTEST_GUILESS_MAIN(TestSerialDriver)
#include "tst_serialdriver.moc"
