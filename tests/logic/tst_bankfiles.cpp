// The bank files' texts: the header that names the encoder and the register lines.

#include "logic/tools/BankFiles.h"

#include <QtTest>

class TestBankFiles : public QObject {
  Q_OBJECT

 private slots:
  void headerNamesTheEncoder() {
    // SerialNumber is written as 0x followed by eight upper-case hexadecimal digits, with zeros in
    // front, as 0x00ABCDEF shows.
    const TEncoderIdentity identity{.Serial = QStringLiteral("7K3M2Q"),
                                    .PartNumber = QStringLiteral("QD049-R06"),
                                    .SerialNumber = 0x00ABCDEF,
                                    .DeviceId = QStringLiteral("NX24"),
                                    .ManufacturerId = QStringLiteral("KV")};
    // The header is the identity line, with fields separated by ';' and ended by CR LF, followed
    // by the column line.
    QCOMPARE(BankFileHeader(TBankFileKind::AllBanks, identity),
             QByteArray("NivUX banks;Serial: 7K3M2Q;Part: QD049-R06;Serial#: 0x00ABCDEF;DeviID: NX24;"
                        "ManufID: KV\r\nBank;Address;Value\r\n"));
    // The kind changes only the title at the start of the header.
    QVERIFY(BankFileHeader(TBankFileKind::UserMemory, identity).startsWith("NivUX user memory;Serial: "));
  }

  // Texts from the encoder's registers cannot add fields or lines to the header.
  void headerKeepsRegisterTextsInTheirFields() {
    // The expected text shows each ';', CR, LF, NUL and tab turned into a space: "A;B\r\nC"
    // becomes "A B  C", and NUL, "P", tab becomes " P ". An empty text leaves its field empty.
    const TEncoderIdentity identity{.Serial = QStringLiteral("A;B\r\nC"),
                                    .PartNumber = QString(QChar(0)) + QStringLiteral("P\t"),
                                    .DeviceId = QStringLiteral("x;y"),
                                    .ManufacturerId = QString()};
    const QList<QByteArray> lines = BankFileHeader(TBankFileKind::AllBanks, identity).split('\n');
    // Splitting at '\n' gives the two header lines plus the empty piece after the last one.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.first().count(';'), 5);
    QVERIFY(lines.first().contains("Serial: A B  C;Part:  P ;"));
    QVERIFY(lines.first().contains("DeviID: x y;"));
  }

  void linesPerRegister() {
    TBiSS_bank bytes{};
    bytes[0] = 0xA5;
    bytes[63] = 7;
    QByteArray lines("kept\r\n");
    // The lines are appended after the existing text, one per byte, as bank;address;value in
    // decimal. Addresses count on from the given start, so bytes[0]=0xA5 gives "12;64;165" and
    // bytes[63] gives address 127.
    AppendBankLines(lines, 12, 64, bytes);
    const QList<QByteArray> split = lines.split('\n');
    QCOMPARE(split.size(), 1 + 64 + 1);
    QCOMPARE(split.at(1), QByteArray("12;64;165\r"));
    QCOMPARE(split.at(2), QByteArray("12;65;0\r"));
    QCOMPARE(split.at(64), QByteArray("12;127;7\r"));
    QCOMPARE(RefusedBankLine(25, 24), QByteArray("25;Selected: 24\r\n"));
  }
};

QTEST_APPLESS_MAIN(TestBankFiles)
#include "tst_bankfiles.moc"
