// The bank viewer's read and the all-banks export without a window: what a refused
// bank looks like, how many lines an export writes and where it stops.

#include "SimulatedLink.h"
#include "operations/tools/BankOperations.h"

#include <QBuffer>
#include <QtTest>

namespace {

sim::Options WithLastBank(int lastBank) {
  return sim::Options{.profile = "nivux", .variant = sim::Variant{.lastBank = lastBank}};
}

QList<QByteArray> LinesOf(const QBuffer &file) {
  QList<QByteArray> lines = file.data().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray &line : lines) {
    if (!line.endsWith('\r')) qFatal("line without CR LF: %s", line.constData());
    line.chop(1);
  }
  return lines;
}

}  // namespace

class TestBankOperations : public QObject {
  Q_OBJECT

 private slots:
  void readsABankAndSeesARefusedOne() {
    TSimulatedLink link(WithLastBank(24));
    QVERIFY(link.open());
    link.withModel([](sim::Model &model) { model.setReg(7, 15, 0xA5); });

    TBiSS_bank bytes{};
    quint8 selected = 0;
    QCOMPARE(ReadBankChecked(7, bytes, selected), TBankReadOutcome::Read);
    QCOMPARE(selected, quint8(7));
    QCOMPARE(bytes[15], quint8(0xA5));

    bytes.fill(0x11);
    QCOMPARE(ReadBankChecked(25, bytes, selected), TBankReadOutcome::Refused);
    QCOMPARE(selected, quint8(7));  // the encoder kept the bank selected before
    QCOMPARE(bytes[0], quint8(0x11));
  }

  // Registers 64-127 and then every bank the encoder has; a refused bank ends the file
  // with the bank read back.
  void exportsEveryBank_data() {
    QTest::addColumn<int>("lastBank");
    QTest::addColumn<QByteArray>("lastLine");
    QTest::newRow("25 banks") << 24 << QByteArray("25;Selected: 24");
    QTest::newRow("all 128 banks") << 127 << QByteArray("127;63;0");
  }
  void exportsEveryBank() {
    QFETCH(int, lastBank);
    QFETCH(QByteArray, lastLine);
    TSimulatedLink link(WithLastBank(lastBank));
    QVERIFY(link.open());
    link.withModel([lastBank](sim::Model &model) {
      model.setReg(0, 0x3F, 0x3C);
      model.setReg(lastBank, 1, 200);
    });

    QBuffer file;
    file.open(QIODevice::WriteOnly);
    QList<int> passes;
    const TBankExport result = ExportAllBanks(file, [&](int bank) { passes << bank; });

    QVERIFY2(result.Errors.isEmpty(), qPrintable(result.Errors));
    QVERIFY(!result.CommFailed);
    const QList<QByteArray> lines = LinesOf(file);
    const bool refused = lastBank < 127;
    QCOMPARE(lines.size(), 64 + (lastBank + 1) * 64 + (refused ? 1 : 0));
    QVERIFY(lines.first().startsWith("0;64;"));
    QCOMPARE(lines.at(63).left(6), QByteArray("0;127;"));
    QCOMPARE(lines.at(64 + 63), QByteArray("0;63;60"));
    QCOMPARE(lines.at(64 + lastBank * 64 + 1), QByteArray::number(lastBank) + ";1;200");
    QCOMPARE(lines.last(), lastLine);
    const auto selectedLines = std::count_if(
        lines.begin(), lines.end(), [](const QByteArray &line) { return line.contains("Selected"); });
    QCOMPARE(selectedLines, refused ? 1 : 0);
    QCOMPARE(passes.first(), 0);  // the upper registers with bank 0 selected
    QCOMPARE(passes.mid(1, 3), (QList<int>{0, 1, 2}));
    QCOMPARE(passes.size(), 1 + lastBank + 1 + (refused ? 1 : 0));
  }

  // A bank whose registers could not be read is named in the errors; the export goes on.
  void namesABankItCouldNotRead() {
    TSimulatedLink link(WithLastBank(24));
    QVERIFY(link.open());
    ReplyTimeoutMs = 200;
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const TBankExport result = ExportAllBanks(file, [&](int bank) {
      link.withModel([bank](sim::Model &model) {
        sim::Faults faults = model.faults();
        // Bank 5's third exchange is the read of its registers.
        faults.dropEveryNth = bank == 5 ? unsigned(model.exchanges() + 3) : 0;
        model.setFaults(faults);
      });
    });
    QCOMPARE(result.Errors, QStringLiteral("Bank 5 read error! Its lines are missing from the file.\r\n"));
    QVERIFY(result.CommFailed);
    QCOMPARE(result.Missing, QList<int>{5});
    QVERIFY(!result.StoppedAt);
    const QList<QByteArray> lines = LinesOf(file);
    QCOMPARE(lines.size(), 64 + 24 * 64 + 1);
    QVERIFY(!file.data().contains("\n5;"));
    QVERIFY(file.data().contains("\n6;0;"));
    QCOMPARE(lines.last(), QByteArray("25;Selected: 24"));
  }

  // The port vanishing ends the export at once; what was written stays.
  void stopsWhenThePortIsGone() {
    sim::Faults faults;
    faults.unplugAfterExchanges = 3 * 4;  // the upper registers and banks 0 to 2
    TSimulatedLink link(sim::Options{.profile = "nivux", .faults = faults});
    QVERIFY(link.open());
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    const TBankExport result = ExportAllBanks(file);
    QCOMPARE(result.Errors, QStringLiteral("Bank select error! Process terminated.\r\n"));
    QVERIFY(result.CommFailed);
    QCOMPARE(result.StoppedAt, std::optional<int>(3));
    QCOMPARE(LinesOf(file).size(), 4 * 64);
    QVERIFY(CommErrorText.startsWith(QLatin1String("USB Comm Err -1")));
  }

  void stopsWhenTheFileCannotBeWritten() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QBuffer file;
    file.open(QIODevice::ReadOnly);
    const std::size_t before = link.server.exchanges();
    const TBankExport result = ExportAllBanks(file);
    QCOMPARE(result.Errors, QStringLiteral("File write error! Process terminated.\r\n"));
    QVERIFY(!result.CommFailed);
    QCOMPARE(link.server.exchanges() - before, std::size_t(3));
  }
};

QTEST_GUILESS_MAIN(TestBankOperations)
#include "tst_bankoperations.moc"
