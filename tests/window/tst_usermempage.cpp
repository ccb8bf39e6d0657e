// The "User mem" page against the simulator, whose data sheet names banks 48 to 55:
// the single byte, the bulk save and load through the file dialogs (a file checked
// whole before anything is sent, and what a failure part way leaves, with the wire
// log), and the destructive test with its question, progress and verify reports.

#include "FileDialogAnswer.h"
#include "RecordRows.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "operations/SimInspection.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

namespace {

// Each byte is the first value plus its index, wrapped to 8 bits by the cast, so Filled(48) runs
// 48, 49, … 111, and a start of 250 would wrap past 255 to 0. Giving every bank its own start lets
// a comparison tell the banks apart.
TBiSS_bank Filled(quint8 first) {
  TBiSS_bank bytes{};
  for (int i = 0; i < 64; ++i) bytes[i] = quint8(first + i);
  return bytes;
}

// Every user bank filled, in RAM and in non-volatile memory.
void FillUserBanks(TSimulatedWindow &sim) {
  // RAM and stored copies are set alike, so a restart of the encoder brings back the same bytes
  // the tests compare against.
  sim.setModel([](sim::Model &m) {
    for (int bank = 48; bank <= 55; ++bank)
      for (int i = 0; i < 64; ++i) {
        m.setReg(bank, i, Filled(quint8(bank))[i]);
        m.setStoredReg(bank, i, Filled(quint8(bank))[i]);
      }
  });
}

// Zeroing both copies means any nonzero byte read after a load can only have come from the file.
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

// The file is closed and flushed when the QFile goes out of scope at the end of the helper, before
// the test opens the dialog on it.
void WriteFile(const QString &name, const QByteArray &contents) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(contents);
}

// Whether any command touched user memory: selected a user bank or saved it.
bool UserMemoryTouched(const sim::PtyServer &server) {
  // Each "Ws" command is split by position. Three characters after the prefix give the value, and
  // everything from index 6 gives the address, both read as decimal. For example, "Ws117:073"
  // yields value 117 and address 73, that is 0x75 at 0x49, which counts as a save. "Ws048:064"
  // yields bank 48 at 0x40, which counts as a selection.
  for (const QString &command : CommandsSent(server, "Ws")) {
    const int value = command.mid(2, 3).toInt();
    const int address = command.mid(6).toInt();
    if ((address == 0x40 && value >= 48 && value <= 55) || (address == 0x49 && value == 0x75)) return true;
  }
  return false;
}

// These strings must match the program's messages character for character, spelling and trailing
// separator included, because the tests compare whole texts.
const QString WrittenAll = QStringLiteral("Sucessfully written banks: 48, 49, 50, 51, 52, 53, 54, 55, ");
const QString UserMemoryLoadErrors =
    QStringLiteral("Errors were encountered during loading / writting user memory data:\r\n");
const QString NothingWritten = QStringLiteral("Nothing was written to the encoder.");

// Every user bank whole, each byte 1: no bank is read before the writes.
QByteArray WholeBanksFile() {
  QByteArray content;
  for (int bank = 48; bank <= 55; ++bank)
    for (int address = 0; address < 64; ++address)
      content += QByteArray::number(bank) + ';' + QByteArray::number(address) + ";1\r\n";
  return content;
}

}  // namespace

// Each test builds its own simulated window and server. The data functions feed rows to the slot
// of the same name.
class TestUserMemPage : public QObject {
  Q_OBJECT

 private slots:
  // With the user range marked unusable, each of the five page actions must return without sending
  // a user-memory command. They must also open no file dialog, ask nothing and leave the verify
  // label at its initial text.
  void withoutUserMemoryNothingTouchesIt() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    UserBankStart = NoBank;
    TFileDialogAnswer dialog(sim.linkDirectory.filePath("never.csv"));
    TMessageCatcher messages;
    // The log is cleared so that the identification traffic from OpenUserMemPage does not count as
    // touching user memory.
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
    // Two neighbouring bytes get different values so the test can tell whether a later read
    // happened.
    sim.setModel([](sim::Model &m) {
      m.setReg(49, 5, 77);
      m.setReg(49, 6, 78);
    });
    w.seUserMemBankSel->setValue(49);
    w.seUserMemAddr->setValue(5);
    QCOMPARE(w.seUserMemValue->value(), 77);
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);

    // Off the page, a change of address must not read. The value spin box keeps 77 from address 5
    // instead of showing 78 from address 6.
    w.SelectPage(w.TabRegDirect);
    w.seUserMemAddr->setValue(6);
    QCOMPARE(w.seUserMemValue->value(), 77);
  }

  // Stuck-cell bank -1 disables the fault. The stuck address is set in every row but only matters
  // when the bank is 50.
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
    // The encoder ends up holding 0x33, or 0xFF where the simulated cell does not keep what is
    // written. The write itself reports success in every row, with no message.
    QCOMPARE(EncoderField(sim.server, 50, 2, 1, true), quint64(stuckCell ? 0xFF : 0x33));
    QVERIFY(w.btnUserMemWrite->isEnabled());
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);
    QVERIFY(messages.texts.isEmpty());
  }

  // A locked configuration is mentioned; the byte is written all the same.
  void writeProtectionIsMentioned() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    // The configuration is locked through this model register. The only message is the protection
    // notice, and the verify still reads OK, so the lock does not stop the write.
    sim.setModel([](sim::Model &m) { m.setReg(0, 0x2E, 0x00); });
    TMessageCatcher messages;
    sim.window.btnUserMemWriteClick();
    QCOMPARE(messages.texts, QStringList{"Encoder is write protected."});
    QCOMPARE(sim.window.lblUserMemVerifyStatus->text(), QStringLiteral("Verify OK"));
  }

  // Saved, erased, loaded back: the file's own header lines are no errors, the question
  // names what is written, and every bank returns byte for byte.
  void saveThenLoadRoundTrip() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("memory.csv");
    {
      // The name is given without an extension. The expected status names memory.csv, so the save
      // adds ".csv" itself.
      TFileDialogAnswer dialog(sim.linkDirectory.filePath("memory"));
      TMessageCatcher messages;
      w.btnUserMemSaveFile->click();
      QCOMPARE(dialog.titles, QStringList{"Save user memmory data"});
      QVERIFY(messages.texts.isEmpty());
      QCOMPARE(w.lblUserMemBulkStatus->text(),
               "Reading finished.\r\nSaved to " + QDir::toNativeSeparators(name));
    }
    QFile file(name);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    const QList<QByteArray> lines = saved.split('\n');
    // There are two header lines and 512 data lines, plus one empty piece after the final newline
    // that split leaves behind.
    QCOMPARE(lines.size(), 2 + 8 * 64 + 1);
    QVERIFY(lines.at(0).startsWith("NivUX user memory;Serial: "));
    // The first data line is bank 48, address 0, holding Filled(48)[0] = 48. The "\r" remains
    // because the split is on "\n" alone.
    QCOMPARE(lines.at(2), QByteArray("48;0;48\r"));

    EraseUserBanks(sim);
    {
      TFileDialogAnswer dialog(name);
      TMessageCatcher messages;
      // The catcher answers Yes to the load's confirmation question. Without it the load would be
      // declined.
      messages.answer = QMessageBox::Yes;
      w.btnUserMemLoadFile->click();

      QCOMPARE(dialog.titles, QStringList{"Load user memmory data"});
      QCOMPARE(messages.questions.size(), 1);
      QVERIFY2(
          messages.questions.first().startsWith("Write the 512 values of " + QDir::toNativeSeparators(name) +
                                                " to the user memory of the encoder (banks 48 to 55)"),
          qPrintable(messages.questions.first()));
      QCOMPARE(messages.texts, QStringList{WrittenAll});
      QCOMPARE(w.lblUserMemBulkStatus->text(), QStringLiteral("Write finished."));
    }
    // Only the load leaves a record row. The save before it adds none, so the count is exactly
    // one.
    const std::vector<TRecordRow> records = RecordRows(sim);
    QCOMPARE(records.size(), std::size_t(1));
    const TRecordRow &load = records.front();
    QCOMPARE(load.Operation, RecordOperationName(TRecordOperation::UserMemoryLoad));
    QCOMPARE(load.Outcome, QStringLiteral("done"));
    QCOMPARE(load.Message, WrittenAll);
    QCOMPARE(load.Parameters.value("file").toString(), QDir::toNativeSeparators(name));
    QCOMPARE(load.Parameters.value("banks").toString(), QStringLiteral("banks 48 to 55"));
    QCOMPARE(load.Parameters.value("values").toInt(), 512);
    QCOMPARE(load.After.value("written").toString(), QStringLiteral("banks 48 to 55"));
    QCOMPARE(load.After.value("differing bytes").toInt(), 0);
    for (int bank = 48; bank <= 55; ++bank)
      QCOMPARE(EncoderBank(sim.server, bank, true), Filled(quint8(bank)));

    // Saved again from the loaded encoder, the file is the same byte for byte.
    {
      // A second save after the load must reproduce the first file exactly, header included, which
      // shows the load restored every byte.
      TFileDialogAnswer again(sim.linkDirectory.filePath("again.csv"));
      w.btnUserMemSaveFile->click();
    }
    QFile again(sim.linkDirectory.filePath("again.csv"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), saved);
  }

  // One mistyped value in a saved file: that line is named, and nothing at all reaches
  // the encoder; no question, no save.
  void oneBadLineWritesNothing() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("mistyped.csv");
    QByteArray content = "NivUX user memory;Serial: 7K3M2Q\r\nBank;Address;Value\r\n";
    for (int bank = 48; bank <= 49; ++bank)
      for (int address = 0; address < 64; ++address)
        content += QByteArray::number(bank) + ';' + QByteArray::number(address) + ";1\r\n";
    // The leading "\n" and trailing "\r" anchor the match to one whole line. "6A" is not a decimal
    // number, so that line fails to convert.
    content.replace("\n49;10;1\r", "\n49;10;6A\r");
    WriteFile(name, content);
    sim.server.clearExchangeLog();
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts,
             QStringList{UserMemoryLoadErrors + "Convert Error at line 77: 49;10;6A\r\n" + NothingWritten});
    QVERIFY(messages.questions.isEmpty());
    // An empty command list shows the whole file was checked before any exchange, not just before
    // the first write.
    QCOMPARE(CommandsSent(sim.server), QStringList());
    QCOMPARE(sim.window.lblUserMemBulkStatus->text(), NothingWritten);
    QCOMPARE(LatestRecord(sim).Outcome, QStringLiteral("refused"));
    QCOMPARE(LatestRecord(sim).Message, messages.texts.first());
  }

  // A file that names some bytes of a bank: the others keep what the encoder holds.
  void aPartialFileKeepsTheOtherBytes() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("partial.csv");
    // There are three values in two banks, given out of order and with no header. The final empty
    // line must be skipped, not reported as an error.
    WriteFile(name, "49;1;5\r\n48;0;7\r\n49;0;6\r\n\r\n");  // a blank line at the end, as editors add
    sim.server.clearExchangeLog();
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.questions.size(), 1);
    QVERIFY(messages.questions.first().contains(QLatin1String("Write the 3 values of ")));
    QVERIFY(messages.questions.first().contains(QLatin1String("keep their present values")));
    QCOMPARE(messages.texts, QStringList{"Sucessfully written banks: 48, 49, "});
    // Two "Wcn" commands are sent, one for each of the two banks the file names. Bank 50 gets
    // none.
    QCOMPARE(CommandsSent(sim.server, "Wcn").size(), 2);
    // The expected banks keep their filled bytes except the three the file names, which shows the
    // rest of each bank was preserved.
    TBiSS_bank bank48 = Filled(48), bank49 = Filled(49);
    bank48[0] = 7;
    bank49[0] = 6;
    bank49[1] = 5;
    QCOMPARE(EncoderBank(sim.server, 48, true), bank48);
    QCOMPARE(EncoderBank(sim.server, 49, true), bank49);
    QCOMPARE(EncoderBank(sim.server, 50, true), Filled(50));
  }

  // Files that are no user-memory data send nothing: refused at once with one line, or
  // with the first of their faulty lines.
  void filesWithoutGoodDataSendNothing_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QByteArray recording = "Time [ms];MT;ST;Error;Warning;CRC;Status;Temperature\r\n";
    for (int line = 0; line < 42000; ++line)
      recording += QByteArray::number(line) + ";0;" + QByteArray::number(line * 7) + ";0;0;0;0x00;36.5\r\n";
    QTest::newRow("a recording of 42,000 lines")
        << recording
        << UserMemoryLoadErrors +
               "This is not a user-memory file: its data lines hold no Bank;Address;Value, line 1 reads: "
               "Time [ms];MT;ST;Error;Warning;CRC;Status;Temperature\r\n" +
               NothingWritten;
    QTest::newRow("empty") << QByteArray()
                           << UserMemoryLoadErrors + "The file holds no user-memory data.\r\n" +
                                  NothingWritten;
    // Thirty lines fail on the address "x". Only the first 20 are listed, and the remaining 30 −
    // 20 = 10 are summed up in one line.
    QByteArray invalid;
    for (int line = 1; line <= 30; ++line) invalid += "48;x;" + QByteArray::number(line) + "\r\n";
    QString first20;
    for (int line = 1; line <= 20; ++line)
      first20 += QStringLiteral("Convert Error at line %1: 48;x;%1\r\n").arg(line);
    QTest::newRow("wholly invalid") << invalid
                                    << UserMemoryLoadErrors + first20 + "... and 10 more\r\n" +
                                           NothingWritten;
  }
  void filesWithoutGoodDataSendNothing() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    const QString name = sim.linkDirectory.filePath("wrong.csv");
    WriteFile(name, content);
    sim.server.clearExchangeLog();
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts, QStringList{message});
    QVERIFY(messages.questions.isEmpty());
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  // Line 1 names another encoder: the question names both, and a No writes nothing.
  void aFileOfAnotherEncoderIsNamed() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    // The header's serial differs from the connected simulator's, while the part is the same. The
    // question must list both before asking to write.
    const QString name = sim.linkDirectory.filePath("other.csv");
    WriteFile(
        name,
        "NivUX user memory;Serial: 5D8W1C;Part: QD049-R06-MT12-ST19\r\nBank;Address;Value\r\n48;0;1\r\n");
    sim.server.clearExchangeLog();
    TFileDialogAnswer dialog(name);
    // No answer is set here, so the question is declined, as the "cancelled" record confirms.
    TMessageCatcher messages;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.questions.size(), 1);
    QVERIFY2(
        messages.questions.first().startsWith(QLatin1String(
            "The file was saved from another encoder:\r\nfile: part QD049-R06-MT12-ST19, serial 5D8W1C\r\n"
            "connected: part QD049-R06-MT12-ST19, serial 7K3M2Q\r\n\r\nWrite the 1 value of ")),
        qPrintable(messages.questions.first()));
    QCOMPARE(CommandsSent(sim.server), QStringList());
    QCOMPARE(LatestRecord(sim).Outcome, QStringLiteral("cancelled"));
  }

  // Unplugged while writing: nothing is saved, no restart is claimed, and the next tick
  // goes back to looking for the interface.
  void unplugDuringTheLoad() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    TMainForm &w = sim.window;
    const QString name = sim.linkDirectory.filePath("load.csv");
    WriteFile(name, WholeBanksFile());
    sim.setModel([&sim](sim::Model &m) {
      sim::Faults faults = m.faults();
      // The unplug budget is counted from the exchanges already made, plus 3 × 66 = 198. That lets
      // banks 48 to 50 through before the link drops, as the expected "Written" line shows.
      faults.unplugAfterExchanges = unsigned(sim.server.exchanges()) + 3 * 66;
      m.setFaults(faults);
    });
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    w.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts.size(), 1);
    const QStringList lines = messages.texts.first().split("\r\n");
    QVERIFY2(lines.at(0).startsWith(QLatin1String("Loading the user memory failed: USB Comm Err")),
             qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), QStringLiteral("Written: banks 48 to 50."));
    QCOMPARE(lines.at(2), QStringLiteral("Not written: banks 51 to 55, the save to non-volatile memory."));
    QVERIFY(lines.at(3).startsWith(QLatin1String("The encoder could not be restarted")));
    QCOMPARE(w.lblUserMemBulkStatus->text(), lines.at(0));
    // After the unplug the form counts as disconnected. The manual timer tick then restarts the
    // search timer.
    QVERIFY(!w.EncoderConnected);
    w.LoopTimerTimer();
    QVERIFY(w.initTimer->isActive());
  }

  // A reply lost at the block write of bank 50: no save follows, the encoder is
  // restarted and holds its saved user memory again, banks 48 and 49 included.
  void aLostReplyLeavesTheSavedMemory() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    FillUserBanks(sim);
    const QString name = sim.linkDirectory.filePath("load.csv");
    WriteFile(name, WholeBanksFile());
    sim.server.clearExchangeLog();
    // The reply is lost at exchange 198 after the cleared log, which the expected report places in
    // bank 50. Banks 48 and 49 are written by then.
    LoseReplyTo(sim.server, 2 * 66 + 66);  // bank 50's commit; nothing is sent before the question
    const int powerUps = PowerUps(sim.server);
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    sim.window.btnUserMemLoadFileClick();

    // By the decoding in UserMemoryTouched, "Ws117:073" is the save command, so its absence means
    // nothing reached non-volatile memory.
    QVERIFY(!CommandsSent(sim.server, "Ws").contains(QStringLiteral("Ws117:073")));
    // Exactly one extra power-up shows a single restart after the failure.
    QCOMPARE(PowerUps(sim.server), powerUps + 1);
    // After the restart the banks read back their stored fill. The bytes 1 written into 48 and 49
    // were only in RAM.
    for (int bank = 48; bank <= 50; ++bank) QCOMPARE(EncoderBank(sim.server, bank), Filled(quint8(bank)));
    QCOMPARE(messages.texts.size(), 1);
    const QStringList lines = messages.texts.first().split("\r\n");
    QCOMPARE(lines.at(1), QStringLiteral("Written: banks 48, 49."));
    QCOMPARE(lines.at(2), QStringLiteral("Not written: banks 50 to 55, the save to non-volatile memory."));
    QCOMPARE(lines.at(3),
             QStringLiteral("The encoder was restarted and runs its saved user memory as before."));
    const TRecordRow record = LatestRecord(sim);
    QCOMPARE(record.Outcome, QStringLiteral("failed"));
    QCOMPARE(record.Message, messages.texts.first());
    QCOMPARE(record.After.value("written").toString(), QStringLiteral("banks 48, 49"));
  }

  // A cell that does not keep its byte: the load is saved, and the read-back names it.
  void readBackNamesAByteThatDiffers() {
    sim::Faults faults;
    faults.stuckCellBank = 50;
    faults.stuckCellAddress = 9;
    TSimulatedWindow sim("nivux", faults);
    OpenUserMemPage(sim);
    const QString name = sim.linkDirectory.filePath("load.csv");
    // A single headerless line targets the stuck cell, so the write goes through and is saved, yet
    // reads back 255.
    WriteFile(name, "50;9;18\r\n");
    TFileDialogAnswer dialog(name);
    TMessageCatcher messages;
    messages.answer = QMessageBox::Yes;

    sim.window.btnUserMemLoadFileClick();

    QCOMPARE(messages.texts, QStringList{"Written and saved: bank 50. Read back, 1 byte differs:\r\n"
                                         "Bank 50, address 9: written 18, read 255\r\n"});
    QCOMPARE(sim.window.lblUserMemBulkStatus->text(),
             QStringLiteral("Write finished; the read-back differs."));
  }

  // A data sheet that cannot be trusted is never written from: the test refuses.
  void untrustedRangeIsRefused() {
    TSimulatedWindow sim("nivux");
    OpenUserMemPage(sim);
    // With the data sheet's checksum marked bad, the test must refuse before any question and
    // before any command goes out.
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
    // No answer is set on this first click, so the question is declined. Bank 48 still holds its
    // fill afterwards, which shows nothing was overwritten.
    w.btnTestUserMemClick();
    QCOMPARE(messages.questions.size(), 1);
    QVERIFY(messages.questions.first().contains(QLatin1String("Banks 48 to 55")));
    QCOMPARE(EncoderBank(sim.server, 48, true), Filled(48));

    messages.answer = QMessageBox::Yes;
    // The zero-delay timer fires while the test runs its event loop, clearing the range end
    // midway. The test must keep the 48 to 55 range it started with, as the record and the zeroed
    // banks show.
    QTimer::singleShot(0, [] { UserBankEnd = NoBank; });
    w.btnTestUserMem->click();

    QCOMPARE(w.lblUserMemTestResult->text(), QStringLiteral("Verify OK."));
    QCOMPARE(w.pbTestUserMem->maximum(), 32);
    QCOMPARE(w.pbTestUserMem->value(), 32);
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);
    QVERIFY(w.btnTestUserMem->isEnabled());
    // A value-initialised bank is all zeros, so every user bank is left cleared after a passing
    // test.
    for (int bank = 48; bank <= 55; ++bank) QCOMPARE(EncoderBank(sim.server, bank, true), TBiSS_bank{});
    // Only the test that ran is recorded, not the one declined.
    const std::vector<TRecordRow> rows = RecordRows(sim);
    QCOMPARE(rows.size(), std::size_t(1));
    QCOMPARE(rows[0].Operation, QStringLiteral("user-memory-test"));
    QCOMPARE(rows[0].Parameters.value("first_bank").toInt(), 48);
    QCOMPARE(rows[0].Parameters.value("last_bank").toInt(), 55);
    QCOMPARE(rows[0].Outcome, QStringLiteral("done"));
    QCOMPARE(rows[0].Message, QStringLiteral("Verify OK."));
  }

  // The fault sticks bank 53, address 12. The result names that cell with a read of 255, the form
  // disconnects, and the button is enabled again for another run.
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
    const std::vector<TRecordRow> rows = RecordRows(sim);
    QCOMPARE(rows.at(0).Outcome, QStringLiteral("failed"));
    QCOMPARE(rows.at(0).Message, w.lblUserMemTestResult->text());
  }
};

// QTEST_MAIN creates the application and runs each private slot in turn, with each _data slot
// supplying rows to its test.
QTEST_MAIN(TestUserMemPage)
#include "tst_usermempage.moc"
