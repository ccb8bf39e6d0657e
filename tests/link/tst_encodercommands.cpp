// The key-and-command sequence against a scripted interface: how far it got decides
// what a tool may tell the user (saved, not saved, or perhaps saved).

#include "PtyPeer.h"
#include "link/EncoderCommands.h"

#include <QtTest>

// Drives SaveToNonVolatile against a PtyPeer that plays the interface, with one table row for each
// way the key-then-command exchange can end. Each row queues at most one reply for the key write
// and one for the command. It then checks the returned TSaveOutcome and the commands the peer
// received. Q_DECLARE_METATYPE lets TSaveOutcome be a test column. init opens InterfacePort on the
// peer's slave end and cleanup shuts the protocol down before the peer goes, so each row starts
// with a fresh port.
Q_DECLARE_METATYPE(TSaveOutcome)

class TestEncoderCommands : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<PtyPeer> peer;

 private slots:
  void init() {
    peer = std::make_unique<PtyPeer>();
    InterfacePort = OpenPort(peer->slavePath());
    QVERIFY(InterfacePort != InvalidPortHandle);
  }
  void cleanup() {
    ShutdownProtocol();
    peer.reset();
  }

  void saveTellsHowFarItGot_data() {
    QTest::addColumn<QByteArray>("keyReply");      // empty: none
    QTest::addColumn<QByteArray>("commandReply");  // empty: none
    QTest::addColumn<int>("commandsSent");
    QTest::addColumn<TSaveOutcome>("outcome");
    QTest::newRow("both confirmed") << QByteArray("0\r") << QByteArray("0\r") << 2 << TSaveOutcome::Saved;
    QTest::newRow("key refused") << QByteArray("1\r") << QByteArray() << 1 << TSaveOutcome::NotSent;
    QTest::newRow("key unanswered") << QByteArray() << QByteArray() << 1 << TSaveOutcome::NotSent;
    QTest::newRow("command refused") << QByteArray("0\r") << QByteArray("1\r") << 2 << TSaveOutcome::NotSent;
    QTest::newRow("command reply lost")
        << QByteArray("0\r") << QByteArray() << 2 << TSaveOutcome::Unconfirmed;
  }
  void saveTellsHowFarItGot() {
    QFETCH(QByteArray, keyReply);
    QFETCH(QByteArray, commandReply);
    QFETCH(int, commandsSent);
    // A row that lacks a reply waits only 150 ms for it, so its time-out comes quickly. Rows with
    // every reply keep 5000 ms, so a slow machine never turns a reply into a time-out.
    ReplyTimeoutMs = keyReply.isEmpty() || commandReply.isEmpty() ? 150 : 5000;
    // With no key reply the peer gets an empty Answer, so the key command is read but never
    // answered. Otherwise the key reply is queued as a single Piece.
    peer->answer(keyReply.isEmpty() ? PtyPeer::Answer{}
                                    : PtyPeer::Answer{PtyPeer::Piece{0, keyReply, false}});
    if (!commandReply.isEmpty()) peer->answer(commandReply);
    QTEST(SaveToNonVolatile(EncoderCommand::SaveConfiguration), "outcome");
    const QList<QByteArray> sent = peer->takeCommands();
    QCOMPARE(sent.size(), commandsSent);
    // The key write is sent first in every row, even when it is refused or lost. The second
    // command reaches the peer only after the key was confirmed.
    QCOMPARE(sent.first(), QByteArray("Ws183:072"));
    if (commandsSent == 2) QCOMPARE(sent.last(), QByteArray("Ws099:073"));
  }
};

QTEST_GUILESS_MAIN(TestEncoderCommands)
#include "tst_encodercommands.moc"
