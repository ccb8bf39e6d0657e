// What discovery tells the user about a port that is not the interface.

#include "logic/link/PortProblems.h"

#include <QTest>

class TestPortProblems : public QObject {
  Q_OBJECT

 private slots:
  void text_data() {
    QTest::addColumn<TPortProblem>("problem");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("not found") << TPortProblem::NotFound << QByteArray() << "/dev/ttyACM0: not found";
    QTest::newRow("permission") << TPortProblem::PermissionDenied << QByteArray()
                                << "/dev/ttyACM0: permission denied - add your user to the dialout group";
    QTest::newRow("in use") << TPortProblem::InUse << QByteArray()
                            << "/dev/ttyACM0: in use by another program";
    QTest::newRow("no answer") << TPortProblem::NoAnswer << QByteArray()
                               << "/dev/ttyACM0: no answer, not a U380-4K";
    QTest::newRow("another device") << TPortProblem::NotTheInterface << QByteArray("XYZ\r")
                                    << "/dev/ttyACM0: answered 'XYZ', not a U380-4K";
    QTest::newRow("unprintable answer") << TPortProblem::NotTheInterface << QByteArray("\x01OK\xFF\r\n")
                                        << "/dev/ttyACM0: answered '?OK?', not a U380-4K";
    QTest::newRow("long answer") << TPortProblem::NotTheInterface << QByteArray(50, 'A')
                                 << "/dev/ttyACM0: answered '" + QString(40, 'A') + "...', not a U380-4K";
  }
  void text() {
    QFETCH(TPortProblem, problem);
    QFETCH(QByteArray, reply);
    QTEST(PortProblemText(QStringLiteral("/dev/ttyACM0"), problem, reply), "text");
  }
};

QTEST_APPLESS_MAIN(TestPortProblems)
#include "tst_portproblems.moc"
