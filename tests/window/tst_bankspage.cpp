// The "BiSS Banks" page against the simulator: the grid of one bank, a bank the
// encoder refuses, and the export of every bank through the save dialog.

#include "FileDialogAnswer.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "operations/SimInspection.h"

#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

sim::Options WithLastBank(int lastBank, const sim::Faults &faults = {}) {
  return sim::Options{.profile = "nivux", .faults = faults, .variant = sim::Variant{.lastBank = lastBank}};
}

QStringList RowOf(const QTableWidget *grid, int row) {
  return {grid->item(row, 0)->text(), grid->item(row, 1)->text(), grid->item(row, 2)->text()};
}

bool GridEmpty(const QTableWidget *grid) {
  for (int row = 0; row < grid->rowCount(); ++row)
    if (RowOf(grid, row) != QStringList{QString(), QString(), QString()}) return false;
  return true;
}

QList<QByteArray> SavedBankLines(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = file.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

}  // namespace

class TestBanksPage : public QObject {
  Q_OBJECT

 private slots:
  void changingTheBankReadsIt() {
    TSimulatedWindow sim(WithLastBank(24));
    QVERIFY(sim.identify());
    TMainForm &w = sim.window;
    sim.setModel([](sim::Model &m) {
      m.setReg(4, 0, 0xA5);
      m.setReg(4, 15, 9);
    });
    w.seBankSelect->setValue(3);
    w.seBankSelect->setValue(4);  // no click

    QCOMPARE(RowOf(w.stgrBank, 0), (QStringList{"0x00", "0xA5", "165"}));
    QCOMPARE(RowOf(w.stgrBank, 15), (QStringList{"0x0F", "0x09", "9"}));
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);
  }

  // A bank the encoder does not have is not shown as if it were the one asked for.
  void aRefusedBankLeavesTheGridEmpty() {
    TSimulatedWindow sim(WithLastBank(24));
    QVERIFY(sim.identify());
    TMainForm &w = sim.window;
    w.seBankSelect->setValue(4);
    QVERIFY(!GridEmpty(w.stgrBank));

    w.seBankSelect->setValue(200);
    QVERIFY(GridEmpty(w.stgrBank));
    QVERIFY(w.EncoderConnected);

    // The page keeps the refusal through the loop's ticks and a re-identification;
    // the status panel keeps to the link.
    for (int tick = 0; tick < 3; ++tick) sim.tick();
    w.EncoderConnected = false;
    sim.tick();
    QVERIFY(w.EncoderConnected);
    QCOMPARE(w.lblBankReadResult->text(), QStringLiteral("Bank 200 not available (selected: 4)"));
    QCOMPARE(w.lblBankReadResult->color(), Colors::LightRed);
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Comm OK")));

    w.seBankSelect->setValue(5);
    QCOMPARE(w.lblBankReadResult->text(), QStringLiteral("Bank 5 read."));
  }

  void aFailedReadLeavesTheGridEmpty() {
    TSimulatedWindow sim("nivux");
    QVERIFY(sim.identify());
    TMainForm &w = sim.window;
    w.btnBankReadClick();
    QVERIFY(!GridEmpty(w.stgrBank));
    sim.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    ReplyTimeoutMs = 100;

    w.btnBankReadClick();
    QVERIFY(GridEmpty(w.stgrBank));
    QVERIFY(w.lblBankReadResult->text().startsWith(QLatin1String("Bank 0 could not be read: ")));
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Error\r\n")));
    QCOMPARE(w.lblStatus->color(), Colors::LightRed);
    QVERIFY(w.EncoderConnected);
  }

  // In a locale whose group separator is "." the file still holds plain integers, and
  // the program's number format is the user's after the dialog as before it.
  void savesAllBanks() {
    const QLocale userLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto restoreLocale = qScopeGuard([&] { QLocale::setDefault(userLocale); });
    TSimulatedWindow sim(WithLastBank(24));
    QVERIFY(sim.identify());
    TMainForm &w = sim.window;
    const QString chosen = sim.linkDirectory.filePath("banks.txt");
    TFileDialogAnswer dialog(chosen);
    TMessageCatcher messages;

    w.btnSaveAllBanks->click();

    QCOMPARE(dialog.titles, QStringList{"Save data from all banks"});
    QCOMPARE(dialog.suffixes, QStringList{"csv"});
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(
        w.lblSaveAllBanks->text(),
        "Reading finished.\r\nSaved to " + QDir::toNativeSeparators(sim.linkDirectory.filePath("banks.csv")));
    QVERIFY(!QFile::exists(chosen));
    const QList<QByteArray> lines = SavedBankLines(sim.linkDirectory.filePath("banks.csv"));
    QCOMPARE(lines.size(), 2 + 64 + 25 * 64 + 1);
    QCOMPARE(lines.at(0),
             "NivUX banks;Serial: " + EncoderSignature.KVT_Serial.toLatin1() +
                 ";Part: " + EncoderSignature.KVT_PartNumber.toLatin1() + ";Serial#: 0x" +
                 QByteArray::number(EncoderSignature.SerialNumber, 16).toUpper().rightJustified(8, '0') +
                 ";DeviID: " + w.pnl0x78->text().toLatin1() + ";ManufID: " + w.pnl0x7E->text().toLatin1() +
                 "\r");
    QCOMPARE(lines.at(1), QByteArray("Bank;Address;Value\r"));
    QVERIFY(lines.at(2).startsWith("0;64;"));
    QCOMPARE(lines.last(), QByteArray("25;Selected: 24\r"));
    QCOMPARE(lines.at(2 + 64 + 4 * 64),
             QByteArray("4;0;") + QByteArray::number(EncoderField(sim.server, 4, 0, 1)) + '\r');
    QCOMPARE(QLocale().groupSeparator(), QStringLiteral("."));
  }

  // A name with another extension stands for an existing .csv file: asked before it
  // is replaced.
  void replacingTheCsvFileIsAsked_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("declined") << false;
    QTest::newRow("accepted") << true;
  }
  void replacingTheCsvFileIsAsked() {
    QFETCH(bool, replace);
    TSimulatedWindow sim(WithLastBank(24));
    QVERIFY(sim.identify());
    const QString written = sim.linkDirectory.filePath("banks.csv");
    QFile existing(written);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("kept\r\n");
    existing.close();
    TFileDialogAnswer dialog(sim.linkDirectory.filePath("banks.dat"));
    TMessageCatcher messages;
    messages.answer = replace ? QMessageBox::Yes : QMessageBox::No;

    sim.window.btnSaveAllBanksClick();

    QCOMPARE(messages.questions.size(), 1);
    QVERIFY(messages.questions.first().contains(QLatin1String("banks.csv already exists.")));
    QCOMPARE(SavedBankLines(written).size(), replace ? 2 + 64 + 25 * 64 + 1 : 1);
  }

  // While the export runs the older file of that name stays whole: the new one replaces
  // it only once it is complete, so a crash halfway would leave the older file.
  void theOlderFileStaysWholeUntilTheExportIsComplete() {
    TSimulatedWindow sim(WithLastBank(127));
    QVERIFY(sim.identify());
    const QString name = sim.linkDirectory.filePath("banks.csv");
    const QByteArray older = "NivUX banks;older\r\nBank;Address;Value\r\n0;64;1\r\n";
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
    file.close();
    // The dialog's own question before it replaces a file is the user's, not the export's.
    sim.window.SaveDialogTxt->setOption(QFileDialog::DontConfirmOverwrite);
    TFileDialogAnswer dialog(name);
    std::atomic<bool> exporting{true};
    QList<QByteArray> seen;  // every content other than the older one, as the watcher found it
    std::thread watcher([&] {
      while (exporting) {
        QFile read(name);
        if (read.open(QIODevice::ReadOnly))
          if (const QByteArray content = read.readAll(); content != older && !seen.contains(content))
            seen << content;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    sim.window.btnSaveAllBanksClick();
    exporting = false;
    watcher.join();

    QCOMPARE(SavedBankLines(name).size(), 2 + 64 + 128 * 64);
    QFile complete(name);
    QVERIFY(complete.open(QIODevice::ReadOnly));
    const QByteArray written = complete.readAll();
    for (const QByteArray &content : seen) QCOMPARE(content.size(), written.size());
  }

  void cancellingSavesNothing() {
    TSimulatedWindow sim("nivux");
    QVERIFY(sim.identify());
    TFileDialogAnswer dialog{QString()};
    sim.window.btnSaveAllBanksClick();
    QCOMPARE(dialog.titles.size(), 1);
    QCOMPARE(sim.window.lblSaveAllBanks->text(),
             QStringLiteral("Reading finished.\r\nNot saved: no file was chosen."));
    QCOMPARE(QDir(sim.linkDirectory.path()).entryList({"*.csv"}), QStringList());
  }

  void aFileThatCannotBeCreatedIsReported() {
    TSimulatedWindow sim("nivux");
    QVERIFY(sim.identify());
    TFileDialogAnswer dialog(sim.linkDirectory.filePath("missing-folder/banks.csv"));
    TMessageCatcher messages;
    const std::size_t before = sim.server.exchanges();
    sim.window.btnSaveAllBanksClick();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith(QLatin1String("Cannot create the file ")));
    QVERIFY(messages.texts.first().contains(QLatin1String("banks.csv")));
    QVERIFY(sim.window.lblSaveAllBanks->text().startsWith(QLatin1String("Not saved to ")));
    QVERIFY(sim.server.exchanges() - before < 20);  // the signature only, no bank
  }

  // Unplugged halfway: the file keeps what was read, the error is shown and the next
  // tick hands the link back to discovery.
  void unplugDuringTheExport() {
    TSimulatedWindow sim(WithLastBank(127));
    QVERIFY(sim.identify());
    TMainForm &w = sim.window;
    const QString name = sim.linkDirectory.filePath("banks.csv");
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    sim.setModel([&sim](sim::Model &m) {
      sim::Faults faults = m.faults();
      faults.unplugAfterExchanges = unsigned(sim.server.exchanges()) + 40 + 3 * 11;
      m.setFaults(faults);
    });

    w.btnSaveAllBanksClick();

    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith(
        QLatin1String("Errors were encountered during reading banks:\r\n")));
    QVERIFY(messages.texts.first().endsWith(QLatin1String(" error! Process terminated.\r\n")));
    const QList<QByteArray> lines = SavedBankLines(name);
    QVERIFY(lines.size() > 2 + 64);
    QCOMPARE((lines.size() - 2) % 64, 0);
    // Kept, and said to be incomplete next to its name.
    const QString result = w.lblSaveAllBanks->text();
    QVERIFY2(result.startsWith("Reading finished.\r\nSaved to " + QDir::toNativeSeparators(name) +
                               "\r\nIncomplete: "),
             qPrintable(result));
    QVERIFY2(result.endsWith(QLatin1String(", which could not be read")), qPrintable(result));
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Error\r\n")));
    QVERIFY(!w.EncoderConnected);

    sim.window.LoopTimerTimer();
    QVERIFY(w.initTimer->isActive());
  }
};

QTEST_MAIN(TestBanksPage)
#include "tst_bankspage.moc"
