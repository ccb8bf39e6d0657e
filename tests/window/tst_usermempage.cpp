// The "User mem" page against the simulator, whose data sheet names banks 48 to 55:
// the single byte, the bulk save and load through the file dialogs, and the
// destructive test with its question, progress and verify reports.

#include "FileDialogAnswer.h"
#include "RecordedRows.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "operations/SimInspection.h"

#include <QCheckBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

TBiSS_bank Filled(quint8 first) {
  TBiSS_bank bytes{};
  for (int i = 0; i < 64; ++i) bytes[i] = quint8(first + i);
  return bytes;
}

// Every user bank filled, in RAM and in non-volatile memory.
void FillUserBanks(TSimulatedWindow &sim) {
  sim.setModel([](sim::Model &m) {
    for (int bank = 48; bank <= 55; ++bank)
      for (int i = 0; i < 64; ++i) {
        m.setReg(bank, i, Filled(quint8(bank))[i]);
        m.setStoredReg(bank, i, Filled(quint8(bank))[i]);
      }
  });
}

void EraseUserBanks(TSimulatedWindow &sim) {
  sim.setModel([](sim::Model &m) {
    for (int bank = 48; bank <= 55; ++bank)
      for (int i = 0; i < 64; ++i) {
        m.setReg(bank, i, 0);
        m.setStoredReg(bank, i, 0);
      }
  });
}

// The encoder identified and the "User mem" page shown, the timers off.
void OpenUserMemPage(TSimulatedWindow &sim) {
  QVERIFY(sim.identify());
  sim.window.SetPageVisible(sim.window.TabUserMem, true);
  sim.window.SelectPage(sim.window.TabUserMem);
}

void WriteFile(const QString &name, const QByteArray &contents) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// Whether any command touched user memory: selected a user bank or saved it.
bool UserMemoryTouched(const sim::PtyServer &server) {
  for (const QString &command : CommandsSent(server, "Ws")) {
    const int value = command.mid(2, 3).toInt();
    const int address = command.mid(6).toInt();
    if ((address == 0x40 && value >= 48 && value <= 55) || (address == 0x49 && value == 0x75)) return true;
  }
  return false;
}

const QString WrittenAll = QStringLiteral("Sucessfully written banks: 48, 49, 50, 51, 52, 53, 54, 55, ");

}  // namespace

class TestUserMemPage : public QObject {
  Q_OBJECT

 private slots:
  void withoutUserMemoryNothingTouchesIt() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    UserBankStart = NoBank;
    TFileDialogAnswer dialog(sim.linkDirectory.filePath("never.csv"));
    TMessageCatcher messages;
    sim.server.clearExchangeLog();
    TMainForm &w = sim.window;

    w.btnUserMemReadClick();
    w.btnUserMemWriteClick();
    w.btnUserMemSaveFileClick();
    w.btnUserMemLoadFileClick();
    w.btnTestUserMemClick();

    QVERIFY(!UserMemoryTouched(sim.server));
    QVERIFY(dialog.titles.isEmpty());
    QVERIFY(messages.questions.isEmpty());
    QCOMPARE(w.lblUserMemVerifyStatus->text(), QStringLiteral("Verify ???"));
  }

  // A change of bank or address reads the byte, but only on this page.
  void changingBankOrAddressReadsTheByte() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    sim.setModel([](sim::Model &m) {
      m.setReg(49, 5, 77);
      m.setReg(49, 6, 78);
    });
    w.seUserMemBankSel->setValue(49);
    w.seUserMemAddr->setValue(5);
    QCOMPARE(w.seUserMemValue->value(), 77);
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);

    w.SelectPage(w.TabRegDirect);
    w.seUserMemAddr->setValue(6);
    QCOMPARE(w.seUserMemValue->value(), 77);
  }

  void writingOneByte_data() {
    QTest::addColumn<bool>("verify");
    QTest::addColumn<bool>("stuckCell");
    QTest::addColumn<QString>("verifyStatus");
    QTest::newRow("verified") << true << false << "Verify OK";
    QTest::newRow("a cell that does not keep it") << true << true << "Verify FAIL";
    QTest::newRow("without verify") << false << false << "Verify ???";
  }
  void writingOneByte() {
    QFETCH(bool, verify);
    QFETCH(bool, stuckCell);
    QFETCH(QString, verifyStatus);
    sim::Faults faults;
    faults.stuckCellBank = stuckCell ? 50 : -1;
    faults.stuckCellAddress = 2;
    TSimulatedWindow sim("nivux", faults);
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    w.seUserMemBankSel->setValue(50);
    w.seUserMemAddr->setValue(2);
    w.seUserMemValue->setValue(0x33);
    w.cbUserMemWriteVerify->setChecked(verify);
    TMessageCatcher messages;

    w.btnUserMemWrite->click();

    QCOMPARE(w.lblUserMemVerifyStatus->text(), verifyStatus);
    QCOMPARE(EncoderField(sim.server, 50, 2, 1, true), quint64(stuckCell ? 0xFF : 0x33));
    QVERIFY(w.btnUserMemWrite->isEnabled());
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);
    QVERIFY(messages.texts.isEmpty());
  }

  // A locked configuration is mentioned; the byte is written all the same.
  void writeProtectionIsMentioned() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    sim.setModel([](sim::Model &m) { m.setReg(0, 0x2E, 0x00); });
    TMessageCatcher messages;
    sim.window.btnUserMemWriteClick();
    QCOMPARE(messages.texts, QStringList{"Encoder is write protected."});
    QCOMPARE(sim.window.lblUserMemVerifyStatus->text(), QStringLiteral("Verify OK"));
  }

  // Saved, erased, loaded back: the header lines are reported and every bank returns.
  void saveThenLoadRoundTrip() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("memory.csv");
    {
      TFileDialogAnswer dialog(sim.linkDirectory.filePath("memory"));
      TMessageCatcher messages;
      w.btnUserMemSaveFile->click();
      QCOMPARE(dialog.titles, QStringList{"Save user memmory data"});
      QVERIFY(messages.texts.isEmpty());
      QCOMPARE(w.lblUserMemBulkStatus->text(), QStringLiteral("Reading finished."));
    }
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 2 + 8 * 64 + 1);
    QVERIFY(lines.at(0).startsWith("NivUX user memory;Serial: "));
    QCOMPARE(lines.at(2), QByteArray("48;0;48\r"));

    EraseUserBanks(sim);
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    w.btnUserMemLoadFile->click();

    QCOMPARE(dialog.titles, QStringList{"Load user memmory data"});
    QCOMPARE(messages.texts.size(), 2);
    QCOMPARE(messages.texts.at(0),
             QStringLiteral("Errors were encountered during loading / writting user memory data:\r\n"
                            "Ignoring data at line 1: ") +
                 QString::fromLatin1(lines.at(0).chopped(1)) +
                 QStringLiteral("\r\nConvert Error at line 2: Bank;Address;Value\r\n"));
    QCOMPARE(messages.texts.at(1), WrittenAll);
    QCOMPARE(w.lblUserMemBulkStatus->text(), QStringLiteral("Write finished."));
    for (int bank = 48; bank <= 55; ++bank)
      QCOMPARE(EncoderBank(sim.server, bank, true), Filled(quint8(bank)));
  }

  // Lines in any order, an address that does not exist, and a buffer left over from
  // before: each bank is written once, from zeros, and nothing lands elsewhere.
  void loadWritesEachBankOnceFromZeros() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("sorted.csv");
    WriteFile(name, "49;1;5\r\n48;0;7\r\n49;0;6\r\n48;64;1\r\n");
    WriteBuffer.fill(0xEE);
    sim.server.clearExchangeLog();
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts,
             (QStringList{"Errors were encountered during loading / writting user memory data:\r\n"
                          "Address out of allowed range at line 4: 48;64;1\r\n",
                          "Sucessfully written banks: 48, 49, "}));
    QCOMPARE(CommandsSent(sim.server, "Wcn").size(), 2);
    TBiSS_bank bank48{}, bank49{};
    bank48[0] = 7;
    bank49[0] = 6;
    bank49[1] = 5;
    QCOMPARE(EncoderBank(sim.server, 48, true), bank48);
    QCOMPARE(EncoderBank(sim.server, 49, true), bank49);
    QCOMPARE(EncoderBank(sim.server, 50, true), Filled(50));
  }

  // Unplugged while writing: the failure is reported and the next tick goes back to
  // looking for the interface.
  void unplugDuringTheLoad() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    const QString name = sim.linkDirectory.filePath("load.csv");
    QByteArray contents;
    for (int bank = 48; bank <= 55; ++bank) contents += QByteArray::number(bank) + ";0;1\r\n";
    WriteFile(name, contents);
    sim.setModel([&sim](sim::Model &m) {
      sim::Faults faults = m.faults();
      faults.unplugAfterExchanges = unsigned(sim.server.exchanges()) + 3 * 66;
      m.setFaults(faults);
    });
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;

    w.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts.size(), 2);
    QVERIFY(messages.texts.at(0).contains(QLatin1String("Bank select error! Process terminated.\r\n")));
    QCOMPARE(messages.texts.at(1), QStringLiteral("Sucessfully written banks: 48, 49, 50, "));
    QVERIFY(!w.EncoderConnected);
    w.LoopTimerTimer();
    QVERIFY(w.initTimer->isActive());
  }

  // A data sheet that cannot be trusted is never written from: the test refuses.
  void untrustedRangeIsRefused() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    EdsCommonChecksumOk = false;
    TMessageCatcher messages;
    sim.server.clearExchangeLog();
    sim.window.btnTestUserMemClick();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith(QLatin1String("Refused: no usable user memory.")));
    QVERIFY(messages.questions.isEmpty());
    QVERIFY(CommandsSent(sim.server).isEmpty());
  }

  // Declined first, then run; a data-sheet read meanwhile cannot move its range.
  void destructiveTestPasses() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    FillUserBanks(sim);
    TMessageCatcher messages;
    w.btnTestUserMemClick();
    QCOMPARE(messages.questions.size(), 1);
    QVERIFY(messages.questions.first().contains(QLatin1String("Banks 48 to 55")));
    QCOMPARE(EncoderBank(sim.server, 48, true), Filled(48));

    messages.answer = QMessageBox::Yes;
    QTimer::singleShot(0, [] { UserBankEnd = NoBank; });
    w.btnTestUserMem->click();

    QCOMPARE(w.lblUserMemTestResult->text(), QStringLiteral("Verify OK."));
    QCOMPARE(w.pbTestUserMem->maximum(), 32);
    QCOMPARE(w.pbTestUserMem->value(), 32);
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);
    QVERIFY(w.btnTestUserMem->isEnabled());
    for (int bank = 48; bank <= 55; ++bank) QCOMPARE(EncoderBank(sim.server, bank, true), TBiSS_bank{});
    // Only the test that ran is recorded, not the one declined.
    const std::vector<TRecordRow> rows = RecordedRows(sim);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].Operation, QStringLiteral("user-memory-test"));
    QCOMPARE(rows[0].Parameters.value("first_bank").toInt(), 48);
    QCOMPARE(rows[0].Parameters.value("last_bank").toInt(), 55);
    QCOMPARE(rows[0].Outcome, QStringLiteral("done"));
    QCOMPARE(rows[0].Message, QStringLiteral("Verify OK."));
  }

  void destructiveTestFindsABadCell() {
    sim::Faults faults;
    faults.stuckCellBank = 53;
    faults.stuckCellAddress = 12;
    TSimulatedWindow sim("nivux", faults);
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;
    w.btnTestUserMemClick();
    QVERIFY2(w.lblUserMemTestResult->text().startsWith(
                 QLatin1String("Error\r\nVerify failed\r\nBank: 53\r\nAddress: 12\r\nExpected ")),
             qPrintable(w.lblUserMemTestResult->text()));
    QVERIFY(w.lblUserMemTestResult->text().endsWith(QLatin1String(", Read 255")));
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Error\r\nVerify failed")));
    QVERIFY(!w.EncoderConnected);
    QVERIFY(w.btnTestUserMem->isEnabled());
    const std::vector<TRecordRow> rows = RecordedRows(sim);
    QCOMPARE(rows.at(0).Outcome, QStringLiteral("failed"));
    QCOMPARE(rows.at(0).Message, w.lblUserMemTestResult->text());
  }
};

QTEST_MAIN(TestUserMemPage)
#include "tst_usermempage.moc"
