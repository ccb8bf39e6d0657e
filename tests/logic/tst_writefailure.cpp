// The one message of a failed write: what reached the encoder, what did not, and the
// state it is left in, for every state a tool can leave it in.

#include "logic/WriteFailure.h"

#include <QtTest>

// Registering the enum lets it be a QTest column and come back through QFETCH; without it,
// addColumn<TEncoderLeft> does not compile.
Q_DECLARE_METATYPE(TEncoderLeft)

class TestWriteFailure : public QObject {
  Q_OBJECT

 private slots:
  // Each state is paired with a piece of text that the last line of the message must contain. Two
  // rows give a whole sentence and the rest give fragments, so the match uses contains rather than
  // equality.
  void namesWrittenUnwrittenAndState_data() {
    QTest::addColumn<TEncoderLeft>("left");
    QTest::addColumn<QString>("state");
    QTest::newRow("unchanged") << TEncoderLeft::Unchanged << "The encoder was not changed.";
    QTest::newRow("restarted") << TEncoderLeft::Restarted
                               << "The encoder was restarted and runs its saved user memory as before.";
    QTest::newRow("not restarted") << TEncoderLeft::NotRestarted << "could not be restarted";
    QTest::newRow("save unconfirmed") << TEncoderLeft::SaveUnconfirmed << "may not have been saved";
    QTest::newRow("not saved") << TEncoderLeft::NotSaved << "NOT saved";
    QTest::newRow("saved") << TEncoderLeft::Saved << "were saved";
  }
  void namesWrittenUnwrittenAndState() {
    QFETCH(TEncoderLeft, left);
    QFETCH(QString, state);
    // The reason carries its own CR LF. The first line expects it as a space, which is what keeps
    // the message at exactly four CR LF-separated lines.
    const QString text = WriteFailureText({.Operation = "Loading the user memory",
                                           .Reason = "BiSS Timeout\r\nCMD: Wbf",
                                           .Written = {"bank 40", "bank 41"},
                                           .NotWritten = {"bank 42"},
                                           .Left = left,
                                           .SavedData = "saved user memory"});
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("Loading the user memory failed: BiSS Timeout CMD: Wbf"));
    QCOMPARE(lines[1], QString("Written: bank 40, bank 41."));
    QCOMPARE(lines[2], QString("Not written: bank 42."));
    // On a mismatch, QVERIFY2 prints the actual state line.
    QVERIFY2(lines[3].contains(state), qPrintable(lines[3]));
  }

  // Only Operation is set. The empty reason and the two empty lists must each come out as words
  // rather than blank text.
  void emptyListsSayNothing() {
    TWriteFailure failure;
    failure.Operation = "Writing the configuration";
    const QString text = WriteFailureText(failure);
    QVERIFY(text.contains("no reason given"));
    QVERIFY(text.contains("Written: nothing."));
    QVERIFY(text.contains("Not written: nothing."));
  }
};

// Runs as a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestWriteFailure)
#include "tst_writefailure.moc"
