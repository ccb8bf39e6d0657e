// Loaded text files as the loaders read them, and the error lists the user is shown.

#include "logic/LoadedFile.h"

#include <QtTest>

// Drives LoadedFileLines, QuotedLine and LimitedErrorList with hand-built inputs, without creating
// an application object.
class TestLoadedFile : public QObject {
  Q_OBJECT

 private slots:
  // The rows expect line breaks by LF or CR LF, blank or spaces-only lines at the end dropped, an
  // empty line between text lines kept, and empty input giving an empty list.
  void lines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF and LF") << QByteArray("a\r\nb\nc\r\n") << QStringList{"a", "b", "c"};
    QTest::newRow("no line end at the end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    // The literal is split because a hex escape takes every hex digit that follows it, so a
    // directly following 'a' would become part of the escape.
    QTest::newRow("byte-order mark") << QByteArray(
                                            "\xEF\xBB\xBF"
                                            "a;1\r\n")
                                     << QStringList{"a;1"};
    QTest::newRow("blank lines at the end") << QByteArray("a\r\n\r\n \r\n\n") << QStringList{"a"};
    QTest::newRow("a blank line inside stays") << QByteArray("a\r\n\r\nb\r\n") << QStringList{"a", "", "b"};
    QTest::newRow("empty") << QByteArray() << QStringList{};
  }
  void lines() {
    QFETCH(QByteArray, content);
    QTEST(LoadedFileLines(content), "lines");
  }

  // A long line is expected cut to 100 characters that end in three dots, so 97 of the 300 x's
  // stay.
  void quotedLine() {
    QCOMPARE(QuotedLine("48;0;7"), QStringLiteral("48;0;7"));
    const QString quoted = QuotedLine(QString(300, QChar('x')));
    QCOMPARE(quoted.size(), 100);
    QVERIFY(quoted.endsWith(QLatin1String("x...")));
  }

  // With a limit of 20 shown lines, the 42000-line row leaves 42000 - 20 = 41980 counted in the
  // trailer.
  void limitedErrorList_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("lastEnded");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("more");
    QTest::newRow("a few") << 3 << true << 3 << "";
    QTest::newRow("exactly the limit") << 20 << true << 20 << "";
    QTest::newRow("one more") << 21 << true << 20 << "... and 1 more\r\n";
    QTest::newRow("42,000") << 42000 << true << 20 << "... and 41980 more\r\n";
    QTest::newRow("the last without its line end") << 25 << false << 20 << "... and 5 more\r\n";
  }
  void limitedErrorList() {
    QFETCH(int, lines);
    QFETCH(bool, lastEnded);
    QFETCH(int, shown);
    QFETCH(QString, more);
    QString errors;
    for (int line = 1; line <= lines; ++line)
      errors += QStringLiteral("Convert Error at line %1\r\n").arg(line);
    // Chopping the last CR LF gives an unended final line; with 25 lines the expected trailer
    // still counts 25 - 20 = 5 more.
    if (!lastEnded) errors.chop(2);
    const QString limited = LimitedErrorList(errors);
    const QStringList limitedLines = limited.split(QStringLiteral("\r\n"));
    // Whether cut or not, the list has to start at the first error line.
    QVERIFY(limitedLines.first().endsWith(QLatin1String("line 1")));
    if (more.isEmpty()) {
      QCOMPARE(limited, errors);
      return;
    }
    QVERIFY(limited.endsWith(QStringLiteral("line %1\r\n").arg(shown) + more));
    // The 20 shown lines each end in CR LF and the trailer adds one more, so 21 line ends are
    // expected.
    QCOMPARE(limited.count(QStringLiteral("\r\n")), shown + 1);
  }
};

QTEST_APPLESS_MAIN(TestLoadedFile)
#include "tst_loadedfile.moc"
