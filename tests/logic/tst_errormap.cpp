// The error map as plain values: the layouts, the unwrapping of 8-bit maps, the
// checksum report, and the CSV file: what a save writes and what a load accepts.

#include "logic/config/ErrorMap.h"
#include "logic/config/ErrorMapFile.h"

#include <QtTest>

namespace {

using Values = std::vector<qint32>;

// This is the owner written into each saved header; the load checks below expect its serial and
// part number back.
TEncoderIdentity MapOwner() {
  return {.Serial = "7K3M2Q", .PartNumber = "QD049", .SerialNumber = 1, .DeviceId = "", .ManufacturerId = ""};
}

// The lines of a file for the values, as a save of that map writes them.
QStringList FileLines(const Values &values) {
  // Builds the file bytes as a save would and splits them into the lines the loader is given.
  return ErrorMapFileLines(ErrorMapFileText(MapOwner(), values));
}

// A map of 512 points that wraps: a correction curve reaching beyond a byte.
Values WrappingMap() {
  Values values;
  // 190 x sin over one period gives values from -190 to 190, beyond the signed byte range on both
  // sides, so the saved values reload correctly only through wrapping and unwrapping.
  for (int p = 0; p < 512; ++p) values.push_back(qRound(190 * std::sin(2 * M_PI * p / 512)));
  return values;
}

}  // namespace

class TestErrorMap : public QObject {
  Q_OBJECT

 private slots:
  void layoutOfEachFamily() {
    // For FamilyNivUX, 5 gives the 8-bit layout of 512 points from bank 8 with its checksum at
    // 0x37, while 2 gives 256 points from bank 12 with its checksum at 0x3B.
    const auto eight = ErrorMapLayoutOf(FamilyNivUX, 5);
    QVERIFY(eight && eight->eightBit());
    QCOMPARE(eight->FirstBank, quint8(8));
    QCOMPARE(eight->points(), 512);
    QCOMPARE(eight->ChecksumAddress, quint8(0x37));
    const auto four = ErrorMapLayoutOf(FamilyNivUX, 2);
    QCOMPARE(four->FirstBank, quint8(12));
    QCOMPARE(four->points(), 256);
    QCOMPARE(four->ChecksumAddress, quint8(0x3B));
    // The second family stores 16-bit values, 512 points, with checksums in bank 24.
    const auto sixteen = ErrorMapLayoutOf(FamilyNivUXBank2, 2);
    QVERIFY(sixteen && !sixteen->eightBit());
    QCOMPARE(sixteen->points(), 512);
    QCOMPARE(sixteen->ChecksumBank, quint8(24));
    // Each of these families has no error map layout.
    for (const quint8 family : {FamilyUnknown, FamilyNivUXv1, FamilyDravo, FamilyZT, FamilyDeviceId})
      QVERIFY(!ErrorMapLayoutOf(family, 5));
  }

  void unwrap_data() {
    QTest::addColumn<QList<int>>("raw");
    QTest::addColumn<QList<int>>("chart");
    // A jump between neighbours of nearly a full byte turn is taken as a wrap: 120 to -120 is
    // -240, read as +16, giving 136 and then 156.
    QTest::newRow("upwards across +127")
        << QList<int>{100, 120, -120, -100} << QList<int>{100, 120, 136, 156};
    QTest::newRow("downwards across -128")
        << QList<int>{-100, -120, 120, 100} << QList<int>{-100, -120, -136, -156};
    // A step of 150, from 127 to -23, is not treated as a wrap and is kept as it is.
    QTest::newRow("a step of 150 is a slope") << QList<int>{0, 127, -23} << QList<int>{0, 127, -23};
    // The first value has nothing before it, so -128 there stays as it is.
    QTest::newRow("-128 at the start stays") << QList<int>{-128, -100} << QList<int>{-128, -100};
  }
  void unwrap() {
    QFETCH(QList<int>, raw);
    QFETCH(QList<int>, chart);
    const std::vector<qint32> unwrapped = UnwrapErrorMap(std::vector<qint8>(raw.begin(), raw.end()));
    QCOMPARE(QList<int>(unwrapped.begin(), unwrapped.end()), chart);
  }

  void valuesOfBothLayouts() {
    TBiSS_bank wrapping{};
    // In the 8-bit layout, byte 1 holds -120 after 120 and unwraps to 136.
    wrapping[0] = 120;
    wrapping[1] = quint8(-120);
    QCOMPARE(ErrorMapValues(*ErrorMapLayoutOf(FamilyNivUX, 5), {wrapping}).at(1), 136);
    TBiSS_bank words{};
    // In the 16-bit layout each value is two bytes, high byte first: bytes 2 and 3 form 0xFFF6,
    // which is value 1, -10, and one bank of 64 bytes gives 32 values.
    words[2] = 0xFF;
    words[3] = 0xF6;
    const Values sixteen = ErrorMapValues(*ErrorMapLayoutOf(FamilyNivUXBank2, 5), {words});
    QCOMPARE(sixteen.size(), std::size_t(32));
    QCOMPARE(sixteen.at(1), -10);
  }

  void byteOfAValue_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("byte");
    // A value is written back by taking it modulo 256 into a signed byte: 136 - 256 = -120, -156 +
    // 256 = 100, and 300 - 256 = 44.
    QTest::newRow("in range") << qint64(-127) << -127;
    QTest::newRow("above") << qint64(136) << -120;
    QTest::newRow("below") << qint64(-156) << 100;
    QTest::newRow("two turns") << qint64(300) << 44;
  }
  void byteOfAValue() {
    QFETCH(qint64, value);
    QTEST(int(ErrorMapByte(value)), "byte");
  }

  void checksumReport() {
    TBiSS_bank bank{};
    bank.fill(0xFF);
    QCOMPARE(ErrorMapBankChecksum(bank), quint8(0xC0));  // 64 x 255 = 0x3FC0

    // Each line pairs the two lists entry by entry, first list left of the slash, one line per
    // bank of the layout, here pages 12 to 15, and the last line has no line end.
    const TErrorMapChecksumReport four =
        ErrorMapChecksumReport(*ErrorMapLayoutOf(FamilyNivUX, 2), {1, 2, 3, 4}, {1, 2, 3, 4});
    QCOMPARE(four.FirstColumn, QStringLiteral("Checksum:\r\nPage 12: 1 / 1\r\nPage 13: 2 / 2\r\n"
                                              "Page 14: 3 / 3\r\nPage 15: 4 / 4"));
    QVERIFY(four.Ok);
    QVERIFY(four.SecondColumn.isEmpty());

    const TErrorMapChecksumReport eight = ErrorMapChecksumReport(
        *ErrorMapLayoutOf(FamilyNivUX, 5), {9, 0, 0, 0, 0, 0, 0, 7}, {9, 0, 0, 0, 0, 0, 0, 8});
    // Page numbers are padded to two places, and a single differing pair, 7 against 8, is enough
    // to clear Ok.
    QVERIFY(eight.FirstColumn.startsWith(QLatin1String("Checksum:\r\nPage  8: 9 / 9\r\nPage  9: 0 / 0\r\n")));
    QVERIFY(eight.FirstColumn.endsWith(QLatin1String("Page 15: 7 / 8")));
    QVERIFY(!eight.Ok);

    // The 16 banks are split into two columns of eight, 8 to 15 and 16 to 23, with each line
    // ending in CRLF: the heading and eight lines give nine line ends.
    const std::vector<quint8> sums(16, 5);
    const TErrorMapChecksumReport sixteen =
        ErrorMapChecksumReport(*ErrorMapLayoutOf(FamilyNivUXBank2, 5), sums, sums);
    QCOMPARE(sixteen.FirstColumn.count(QLatin1String("\r\n")), 9);
    QVERIFY(sixteen.FirstColumn.startsWith(QLatin1String("Checksum:\r\nBank 8: 5 / 5\r\n")));
    QVERIFY(sixteen.FirstColumn.endsWith(QLatin1String("Bank 15: 5 / 5\r\n")));
    QVERIFY(sixteen.SecondColumn.startsWith(QLatin1String("Checksum:\r\nBank 16: 5 / 5\r\n")));
    QVERIFY(sixteen.SecondColumn.endsWith(QLatin1String("Bank 23: 5 / 5\r\n")));
  }

  void savedFile() {
    const TEncoderIdentity identity{.Serial = "7K3M2Q",
                                    .PartNumber = QStringLiteral("QD0;49\t\x01"),
                                    .SerialNumber = 0xAB12,
                                    .DeviceId = "0x515D",
                                    .ManufacturerId = "0x4B56"};
    const QByteArray text = ErrorMapFileText(identity, {-3, 200});
    // In the part number the semicolon, tab and control byte become blanks so they cannot split a
    // CSV field; the serial number is written as eight hexadecimal digits, and each point follows
    // as index;value.
    QCOMPARE(text, QByteArray("NivUX Error Map;Serial: 7K3M2Q;Part: QD0 49  ;Serial#: 0x0000AB12;"
                              "DeviID: 0x515D;ManufID: 0x4B56\r\n"
                              "Point;Value\r\n0;-3\r\n1;200\r\n"));
  }

  // Every map a save writes loads back as the bytes it was read from.
  void loadTakesBackWhatASaveWrote() {
    const Values saved = WrappingMap();
    // These two checks make sure the map really leaves the byte range, so the round trip exercises
    // the wrapping.
    QVERIFY(*std::max_element(saved.begin(), saved.end()) > 127);
    QVERIFY(*std::min_element(saved.begin(), saved.end()) < -128);
    const TErrorMapFileContent file = ParseErrorMapFile(FileLines(saved), 512);
    QCOMPARE(file.Errors, QString());
    QCOMPARE(file.Bytes.size(), std::size_t(512));
    // Each loaded byte equals the saved value wrapped into a byte, and unwrapping the bytes gives
    // the saved values back.
    for (int p = 0; p < 512; ++p) QCOMPARE(int(file.Bytes[p]), int(ErrorMapByte(saved[p])));
    QCOMPARE(UnwrapErrorMap(file.Bytes), saved);
    // The header fields come back as the origin of the map.
    QCOMPARE(file.Origin.Serial, QStringLiteral("7K3M2Q"));
    QCOMPARE(file.Origin.PartNumber, QStringLiteral("QD049"));
  }

  // The loader's messages: one per faulty line, for its first fault.
  void loaderMessages_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("errors");
    // A good file of 512 zeros has two header lines and 512 data lines, so list index i is file
    // line i + 1 and data point p sits at index p + 2.
    const QStringList good = FileLines(Values(512, 0));
    const auto with = [&](int index, const QString &line) {
      QStringList lines = good;
      lines[index] = line;
      return lines;
    };
    // The first two lines must match exactly, case included, and a header fault gives one message
    // without a line end.
    QTest::newRow("line 1") << with(0, "Error Map") << 512 << "Can't find \"NivUX Error Map\" on Line 1!";
    QTest::newRow("line 2 in lower case")
        << with(1, "point;value") << 512 << "Can't find \"Point;Value\" on Line 2!";
    // A data line needs exactly two semicolon-separated fields, and both must be integers.
    QTest::newRow("one field") << with(2, "0") << 512 << "Ignoring data at line 3: 0\r\n";
    QTest::newRow("three fields") << with(2, "0;1;2") << 512 << "Ignoring data at line 3: 0;1;2\r\n";
    QTest::newRow("not an integer") << with(2, "0;1.5") << 512 << "Convert Error at line 3: 0;1.5\r\n";
    // Points must lie from 0 to points - 1, which is why 256 is refused when only 256 points are
    // asked for.
    QTest::newRow("point 600") << with(2, "600;0") << 512
                               << "Bank number out of allowed range at line 3): 600;0\r\n";
    QTest::newRow("point -1") << with(2, "-1;0") << 512
                              << "Bank number out of allowed range at line 3): -1;0\r\n";
    QTest::newRow("point 256 of a four-bank map")
        << FileLines(Values(257, 0)) << 256 << "Bank number out of allowed range at line 259): 256;0\r\n";
    QTest::newRow("a value no save writes")
        << with(2, "0;300") << 512 << "Point value out of range at line 3): 0;300\r\n";
    // Beside values near 100, a first value of 128 is stored as -128, from which the
    // unwrapping would take every later value a turn down: only its own line is named.
    QStringList nearHundred = FileLines(Values(512, 100));
    nearHundred[2] = "0;128";
    QTest::newRow("one value beyond a byte names its line only")
        << nearHundred << 512 << "Point value out of range at line 3): 0;128\r\n";
    nearHundred = FileLines(Values(512, 100));
    nearHundred[10] = "8;-200";
    nearHundred[300] = "298;400";
    QTest::newRow("two mistyped values, each named alone")
        << nearHundred << 512
        << "Point value out of range at line 11): 8;-200\r\nPoint value out of range at line 301): "
           "298;400\r\n";
    QTest::newRow("one line missing, another twice")
        << with(5, "2;0") << 512 << "Point 2 given again at line 6 (first at line 5): 2;0\r\n";
    QStringList twoFaults = with(2, "0;z");
    twoFaults[3] = "x";
    // Faults on different lines are each reported, one message line each, in file order.
    QTest::newRow("two faults on two lines")
        << twoFaults << 512 << "Convert Error at line 3: 0;z\r\nIgnoring data at line 4: x\r\n";
    // 513 lines, one short of 512 + 2, give only the count message.
    QTest::newRow("513 lines") << good.mid(0, 513) << 512
                               << "Number of lines in the file is not correct (512+2)";
    QTest::newRow("514 lines") << good << 512 << "";
    // -128 as the first value is accepted, as are blanks around the fields.
    QTest::newRow("-128 at the start") << with(2, "0;-128") << 512 << "";
    QTest::newRow("-127 at the start") << with(2, "0;-127") << 512 << "";
    QTest::newRow("blanks around") << with(2, " 0 ; -12 ") << 512 << "";
  }
  void loaderMessages() {
    QFETCH(QStringList, lines);
    QFETCH(int, points);
    QFETCH(QString, errors);
    QList<int> shown;
    // The callback receives line numbers as the loader goes; only the first call is checked, and
    // there must be one, since first() needs a non-empty list.
    const TErrorMapFileContent file = ParseErrorMapFile(lines, points, [&](int line) { shown << line; });
    QCOMPARE(file.Errors, errors);
    // Any error leaves Bytes empty, while a clean load gives exactly one byte per point.
    QCOMPARE(file.Bytes.size(), errors.isEmpty() ? std::size_t(points) : std::size_t(0));
    QCOMPARE(shown.first(), 1);
  }

  // Editors add a byte-order mark and a blank line at the end; neither is content.
  void byteOrderMarkAndBlankEndAreNoContent() {
    const QByteArray saved = ErrorMapFileText(MapOwner(), WrappingMap());
    // A UTF-8 byte-order mark before the saved text and an extra CRLF after it still load without
    // errors, with the header read.
    const TErrorMapFileContent file =
        ParseErrorMapFile(ErrorMapFileLines("\xEF\xBB\xBF" + saved + "\r\n"), 512);
    QCOMPARE(file.Errors, QString());
    QCOMPARE(file.Origin.Serial, QStringLiteral("7K3M2Q"));
  }

  void questionNamesFileValuesAndBanks() {
    // The question begins with the given warning and a blank line, then names the value count, the
    // path, and the banks of the layout, 12 to 15 for the four-bank map.
    const QString question =
        ErrorMapLoadQuestion(*ErrorMapLayoutOf(FamilyNivUX, 2), "/maps/map.csv", "warning");
    QVERIFY2(question.startsWith(QLatin1String(
                 "warning\r\n\r\nWrite the 256 values of /maps/map.csv to the error map of the encoder "
                 "(banks 12 to 15) and save them?")),
             qPrintable(question));
  }
};

QTEST_APPLESS_MAIN(TestErrorMap)
#include "tst_errormap.moc"
