// The user-memory file as the load reads it, banks 10 to 20 being user memory: what
// each data line sets or how it is refused, a saved file read back without errors, a
// file with a fault giving nothing to write, a wrong file refused at once, and the
// question before the write.

#include "logic/LoadedFile.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/UserMemoryFile.h"

#include <QtTest>

namespace {

const TUserBanks UserBanks{10, 20};

const TEncoderIdentity Connected{
    .Serial = "7K3M2Q", .PartNumber = "QD049", .SerialNumber = 1, .DeviceId = {}, .ManufacturerId = {}};

// The lines of a file as the bulk save writes it, for the banks filled with bytes from
// their bank number up.
QStringList SavedFile(const QList<int> &banks) {
  QByteArray content = BankFileHeader(TBankFileKind::UserMemory, Connected);
  for (const int bank : banks) {
    TBiSS_bank bytes{};
    for (int i = 0; i < 64; ++i) bytes[i] = quint8(bank + i);
    AppendBankLines(content, bank, 0, bytes);
  }
  return LoadedFileLines(content);
}

}  // namespace

class TestUserMemoryFile : public QObject {
  Q_OBJECT

 private slots:
  // One data line at line 3 of a saved file's header, with a good line after it: what
  // it reports, or which byte it sets.
  void dataLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bank");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    const auto fine = [](const char *name, const char *line, int bank, int address, int value) {
      QTest::newRow(name) << QString::fromLatin1(line) << QString() << bank << address << value;
    };
    const auto refused = [](const char *name, const char *line, const char *error) {
      QTest::newRow(name) << QString::fromLatin1(line) << QString::fromLatin1(error) << -1 << -1 << -1;
    };
    fine("decimal", "12;5;200", 12, 5, 200);
    fine("hexadecimal address, value cut to 8 bits", "15;0x3F;300", 15, 63, 44);
    fine("hexadecimal and decimal mixed, blanks around", " 0x0A ; 3 ;0xff ", 10, 3, 255);
    refused("blank", "", "Ignoring data at line 3: \r\n");
    refused("four fields", "12;1;2;3", "Ignoring data at line 3: 12;1;2;3\r\n");
    refused("another export's last line", "25;Selected: 24", "Ignoring data at line 3: 25;Selected: 24\r\n");
    refused("a mistyped hexadecimal value", "12;10;6A", "Convert Error at line 3: 12;10;6A\r\n");
    refused("decimal comma", "12;1;2,5", "Convert Error at line 3: 12;1;2,5\r\n");
    refused("negative", "12;-1;2", "Convert Error at line 3: 12;-1;2\r\n");
    refused("beyond 64 bits", "12;1;99999999999999999999",
            "Convert Error at line 3: 12;1;99999999999999999999\r\n");
    refused("bank below the range", "9;0;1", "Bank number out of allowed range at line 3): 9;0;1\r\n");
    refused("bank whose low 8 bits are in range", "266;0;1",
            "Bank number out of allowed range at line 3): 266;0;1\r\n");
    refused("address 64", "12;64;1", "Address out of allowed range at line 3: 12;64;1\r\n");
    refused("address whose low 8 bits are 44", "12;300;1",
            "Address out of allowed range at line 3: 12;300;1\r\n");
    refused("a byte named again", "20;63;5",
            "Bank 20, address 63 given again at line 4 (first at line 3): 20;63;0\r\n");
  }
  void dataLines() {
    QFETCH(QString, line);
    QFETCH(QString, error);
    QFETCH(int, bank);
    QFETCH(int, address);
    QFETCH(int, value);
    const TUserMemoryFileContent file = ParseUserMemoryFile(
        {"NivUX user memory;Serial: 7K3M2Q", "Bank;Address;Value", line, "20;63;0"}, UserBanks);
    QCOMPARE(file.Errors, error);
    if (bank < 0) {
      QVERIFY(file.Banks.empty());  // a file with a fault gives nothing to write
      return;
    }
    const TUserBankImage &image = file.Banks.at(quint16(bank));
    QCOMPARE(image.count(), 1);
    QVERIFY(image.names(address));
    QCOMPARE(int(image.Bytes[address]), value);
    QCOMPARE(file.values(), 2);
  }

  // The file the bulk save writes: its header lines are its own, not errors.
  void savedFileLoadsWithoutErrors() {
    QList<int> shown;
    const TUserMemoryFileContent file =
        ParseUserMemoryFile(SavedFile({10, 11}), UserBanks, [&](int line) { shown << line; });
    QCOMPARE(file.Errors, QString());
    QCOMPARE(file.Origin.Serial, QStringLiteral("7K3M2Q"));
    QCOMPARE(file.Origin.PartNumber, QStringLiteral("QD049"));
    QCOMPARE(file.Banks.size(), std::size_t(2));
    QVERIFY(file.Banks.at(10).complete() && file.Banks.at(11).complete());
    QCOMPARE(file.Banks.at(11).Bytes[63], quint8(11 + 63));
    QCOMPARE(file.values(), 128);
    QCOMPARE(shown.size(), 2 + 128);
  }

  // One mistyped value among a saved file's lines: that line is named, nothing else is,
  // and nothing is to be written.
  void oneBadLineBlocksTheWholeFile() {
    QStringList lines = SavedFile({10, 11});
    const int index = int(lines.indexOf("11;10;21"));
    lines[index] = "11;10;2A";
    const TUserMemoryFileContent file = ParseUserMemoryFile(lines, UserBanks);
    QCOMPARE(file.Errors, QStringLiteral("Convert Error at line %1: 11;10;2A\r\n").arg(index + 1));
    QVERIFY(file.Banks.empty());
  }

  // Lines in any order make the same images.
  void imagesDoNotDependOnLineOrder() {
    const TUserMemoryFileContent ordered =
        ParseUserMemoryFile({"11;0;1", "11;1;2", "12;0;3", "12;63;4"}, UserBanks);
    const TUserMemoryFileContent mixed =
        ParseUserMemoryFile({"12;63;4", "11;1;2", "12;0;3", "11;0;1"}, UserBanks);
    QCOMPARE(ordered.Errors, QString());
    QCOMPARE(mixed.Errors, QString());
    QCOMPARE(ordered.Banks.size(), std::size_t(2));
    for (const quint16 bank : {11, 12}) {
      QCOMPARE(ordered.Banks.at(bank).Bytes, mixed.Banks.at(bank).Bytes);
      QCOMPARE(ordered.Banks.at(bank).Named, mixed.Banks.at(bank).Named);
    }
  }

  // A recording loaded by mistake, and files without data: one message, at once.
  void wrongFilesAreRefusedAtOnce_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("error");
    QStringList recording{"Time [ms];MT;ST;Error;Warning;CRC;Status;Temperature"};
    for (int line = 0; line < 42000; ++line)
      recording << QStringLiteral("%1;0;%2;0;0;0;0x00;36.5").arg(line).arg(line * 7);
    QTest::newRow("a recording")
        << recording
        << "This is not a user-memory file: its data lines hold no Bank;Address;Value, "
           "line 1 reads: Time [ms];MT;ST;Error;Warning;CRC;Status;Temperature\r\n";
    QTest::newRow("empty") << QStringList{} << "The file holds no user-memory data.\r\n";
    QTest::newRow("the header only") << SavedFile({}) << "The file holds no user-memory data.\r\n";
  }
  void wrongFilesAreRefusedAtOnce() {
    QFETCH(QStringList, lines);
    int shown = 0;
    const TUserMemoryFileContent file = ParseUserMemoryFile(lines, UserBanks, [&](int) { ++shown; });
    QTEST(file.Errors, "error");
    QCOMPARE(shown, 0);
    QVERIFY(file.Banks.empty());
  }

  // Bytes a file does not name keep what the encoder holds.
  void aPartialBankKeepsThePresentBytes() {
    const TUserMemoryFileContent file = ParseUserMemoryFile({"12;0;7", "12;63;9"}, UserBanks);
    const TUserBankImage &image = file.Banks.at(12);
    QVERIFY(!image.complete());
    TBiSS_bank present;
    present.fill(0xEE);
    TBiSS_bank expected = present;
    expected[0] = 7;
    expected[63] = 9;
    QCOMPARE(image.over(present), expected);
  }

  void questionNamesFileBanksValuesAndOrigin() {
    TUserMemoryFileContent file = ParseUserMemoryFile(SavedFile({10, 11, 12}), UserBanks);
    const QString plain = UserMemoryLoadQuestion(file, "/data/memory.csv", {});
    QVERIFY2(
        plain.startsWith(QLatin1String(
            "Write the 192 values of /data/memory.csv to the user memory of the encoder (banks 10 to 12) "
            "and save them?\r\n")),
        qPrintable(plain));
    QVERIFY(!plain.contains(QLatin1String("keep their present values")));

    file = ParseUserMemoryFile({"NivUX user memory;Serial: 5D8W1C;Part: QD049", "12;0;7"}, UserBanks);
    const QString warning = OtherEncoderWarning(file.Origin, Connected);
    QCOMPARE(warning,
             QStringLiteral("The file was saved from another encoder:\r\nfile: part QD049, serial 5D8W1C\r\n"
                            "connected: part QD049, serial 7K3M2Q"));
    const QString question = UserMemoryLoadQuestion(file, "memory.csv", warning);
    QVERIFY(question.startsWith(warning + QStringLiteral("\r\n\r\nWrite the 1 value of memory.csv")));
    QVERIFY(question.contains(QLatin1String("(bank 12)")));
    QVERIFY(question.contains(QLatin1String("the file does not name keep their present values")));
  }

  void originOfLine1() {
    QCOMPARE(OtherEncoderWarning(FileOriginOf("NivUX user memory"), Connected), QString());
    QCOMPARE(OtherEncoderWarning(FileOriginOf("NivUX Error Map;Serial: 7K3M2Q;Part: QD049;Serial#: 0x1"),
                                 Connected),
             QString());
    QVERIFY(!OtherEncoderWarning(FileOriginOf("NivUX Error Map;Serial: 7K3M2Q;Part: QD050"), Connected)
                 .isEmpty());
  }
};

QTEST_APPLESS_MAIN(TestUserMemoryFile)
#include "tst_usermemoryfile.moc"
