// The configuration profile file: what a save writes reads back the same, and a file
// with any fault is refused as a whole, naming the line.

#include "logic/config/ConfigProfile.h"

#include <QtTest>

class TestConfigProfile : public QObject {
  Q_OBJECT

 private slots:
  void savedProfileReadsBackTheSame() {
    // Fields is indexed by the Config field constants and holds optional values. The part number
    // contains a newline on purpose.
    TConfigProfile profile{.Layout = TConfigLayout::B,
                           .Fields = {},
                           .PartNumber = "QD1\nX",
                           .Serial = "S1",
                           .Firmware = "4.2.8.100"};
    // 4294967295 is the largest 32-bit value, so it tests that the offset survives the round trip
    // at its upper end.
    profile.Fields[ConfigOffset] = 4294967295u;
    profile.Fields[ConfigPosFilterValue] = 0;
    profile.Fields[ConfigWriteProtect] = 0xC6;
    const QByteArray text = ConfigProfileText(profile);
    // The newline in the part number is written as a space, so it cannot start a line of its own.
    QVERIFY(text.startsWith("Lumivatra configuration profile 1\nlayout=B\npart=QD1 X\n"));
    QVERIFY(text.contains("\nposition-offset=4294967295\n"));
    // Write protect is written in hexadecimal, while the offset stays in decimal.
    QVERIFY(text.contains("\nwrite-protect=0xC6\n"));
    // A field with no value is left out of the text altogether.
    QVERIFY(!text.contains("position-filter-speed"));

    const TConfigProfileRead read = ParseConfigProfile(text);
    QVERIFY2(read.Errors.isEmpty(), qPrintable(read.Errors));
    QCOMPARE(read.Profile->Layout, TConfigLayout::B);
    // All fields, set and unset, must come back equal. The part number is not compared, because
    // its newline was changed on writing.
    QCOMPARE(read.Profile->Fields, profile.Fields);
    QCOMPARE(read.Profile->Firmware, QStringLiteral("4.2.8.100"));
  }

  void handWrittenProfileIsRead() {
    // This checks what a hand-written file may contain: CR LF line ends, '#' comment lines, blank
    // lines, spaces around '=', and a hexadecimal value (0x10 is read as 16).
    const TConfigProfileRead read = ParseConfigProfile(
        "Lumivatra configuration profile 1\r\n# line 2 is a comment\r\n\r\nlayout=C\r\nposition-offset = "
        "0x10\r\n");
    QVERIFY2(read.Errors.isEmpty(), qPrintable(read.Errors));
    QCOMPARE(read.Profile->Fields[ConfigOffset], std::optional<quint64>(16));
    // A field the file does not name stays without a value.
    QVERIFY(!read.Profile->Fields[ConfigWriteProtect]);
  }

  void faultyProfileIsRefusedWhole_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    const QByteArray head = "Lumivatra configuration profile 1\nlayout=A\n";
    QTest::newRow("empty") << QByteArray() << "Line 1: not a configuration profile";
    QTest::newRow("another file") << QByteArray("NivUX banks;x\n") << "Line 1: not a configuration profile";
    QTest::newRow("later version")
        << QByteArray("Lumivatra configuration profile 2\nlayout=A\n")
        << "Line 1: \"Lumivatra configuration profile 2\" is not a profile version";
    QTest::newRow("no layout") << QByteArray("Lumivatra configuration profile 1\nposition-offset=1\n")
                               << "the profile names no layout";
    QTest::newRow("unknown layout") << QByteArray("Lumivatra configuration profile 1\nlayout=D\n")
                                    << "Line 2: layout \"D\" is none of A, B, C";
    QTest::newRow("unknown name") << head + "zero-offset=1\n"
                                  << "Line 3: unknown name \"zero-offset\"";
    QTest::newRow("twice") << head + "multiturn-arc=1\nmultiturn-arc=2\n"
                           << "Line 4: multiturn-arc is given twice";
    QTest::newRow("not name=value") << head + "position-offset\n"
                                    << "Line 3: \"position-offset\" is not name=value";
    QTest::newRow("field the layout lacks")
        << QByteArray("Lumivatra configuration profile 1\nlayout=C\nmultiturn-arc=5\n")
        << "Line 3: layout C has no field multiturn-arc";
    QTest::newRow("not a number") << head + "position-filter-value=1,5\n"
                                  << "Line 3: position-filter-value: \"1,5\"";
    QTest::newRow("beyond its register") << head + "write-protect=256\n"
                                         << "Line 3: write-protect: 256 is out of range (0 to 255)";
    QTest::newRow("no value") << head + "position-offset=\n"
                              << "Line 3: position-offset has no value";
  }
  void faultyProfileIsRefusedWhole() {
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const TConfigProfileRead read = ParseConfigProfile(content);
    // Any error leaves no profile at all. The message is checked with contains because Errors may
    // hold more than this one message.
    QVERIFY(!read.Profile);
    QVERIFY2(read.Errors.contains(error), qPrintable(read.Errors));
  }
};

QTEST_APPLESS_MAIN(TestConfigProfile)
#include "tst_configprofile.moc"
