// The production record of the window's writes to the encoder, end to end against the
// simulator: each operation leaves one record with its parameters, the values before
// and after where it reads them, its outcome and the message the user saw; a reply
// lost on the way makes it "failed".

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "SimulatedWindow.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"

namespace {

// The five writes the test drives through the window's own buttons; Run maps each one to the page
// it lives on and the inputs it fills before the click.
enum class TAction { ConfigurationWrite, MultiturnPreset, FactoryReset, KeyWrite, UserByte };

// Run reveals the action's page: the key write uses TabRegDirect, the user byte uses TabUserMem,
// and the other three use TabNivUXConfig. It makes that page current, stops LoopTimer, fills the
// inputs and clicks the button. The click's void result is what it returns, so the switch needs no
// break.
void Run(TSimulatedWindow &sim, TAction action) {
  TMainForm &window = sim.window;
  QWidget *page = action == TAction::KeyWrite   ? window.TabRegDirect
                  : action == TAction::UserByte ? window.TabUserMem
                                                : window.TabNivUXConfig;
  window.SetPageVisible(page, true);
  window.Page->setCurrentWidget(page);
  // With the loop timer stopped, its periodic exchanges cannot run during the test, so the click
  // is the only thing sending to the simulator.
  window.LoopTimer->stop();
  switch (action) {
    case TAction::ConfigurationWrite:
      window.edAC_PosFiltVal->setText(QStringLiteral("32"));
      return window.btnNivUXconfigWrite->click();
    case TAction::MultiturnPreset:
      window.edAC_multiturn->setText(QStringLiteral("70000"));
      return window.btnAC_NewMultiturn->click();
    case TAction::FactoryReset:
      return window.btnAC_ResetToFactory->click();
    case TAction::KeyWrite:
      window.ed0x48->setText(QStringLiteral("0x12"));
      return window.btn0x48wr->click();
    case TAction::UserByte:
      // Bank 50 and address 2 are the stuck cell that the test sets up. In the stuck row the cell
      // keeps 0xFF, so the verify read differs from the 0x33 written here.
      window.seUserMemBankSel->setValue(50);
      window.seUserMemAddr->setValue(2);
      window.seUserMemValue->setValue(0x33);
      window.cbUserMemWriteVerify->setChecked(true);
      return window.btnUserMemWrite->click();
  }
}

}  // namespace

// This lets TAction be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(TAction)

class TestOperationRecords : public QObject {
  Q_OBJECT

 private slots:
  void operationLeavesItsRecord_data();
  void operationLeavesItsRecord();
};

// Each row gives the action, the command whose reply the simulator drops (empty drops none) and
// whether the cell is stuck. It also gives the operation name, outcome and start of the message
// expected in the single record. The dropped command is a write of that same operation, so its
// loss must turn the record into "failed".
void TestOperationRecords::operationLeavesItsRecord_data() {
  QTest::addColumn<TAction>("action");
  QTest::addColumn<QString>("lostReply");  // the command whose reply the simulator drops
  QTest::addColumn<bool>("stuckCell");     // user memory: the cell keeps 0xFF
  QTest::addColumn<QString>("operation");
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QString>("message");  // its beginning
  QTest::addRow("configuration write") << TAction::ConfigurationWrite << "" << false << "configuration-write"
                                       << "done"
                                       << "Comm OK";
  QTest::addRow("configuration write, lost reply")
      << TAction::ConfigurationWrite << "Ws000:005" << false << "configuration-write"
      << "failed"
      << "Writing the configuration failed: ";
  QTest::addRow("multiturn preset") << TAction::MultiturnPreset << "" << false << "multiturn-preset"
                                    << "done"
                                    << "Comm OK";
  QTest::addRow("multiturn preset, lost reply")
      << TAction::MultiturnPreset << "Ws109:073" << false << "multiturn-preset"
      << "failed"
      << "The multiturn preset failed: ";
  QTest::addRow("factory reset") << TAction::FactoryReset << "" << false << "factory-reset"
                                 << "done"
                                 << "Reset to factory settings is complete.";
  QTest::addRow("key register") << TAction::KeyWrite << "" << false << "key-write"
                                << "done"
                                << "Write OK";
  QTest::addRow("key register, lost reply") << TAction::KeyWrite << "Ws018:072" << false << "key-write"
                                            << "failed"
                                            << "Writing register 0x48 failed: ";
  QTest::addRow("user memory byte") << TAction::UserByte << "" << false << "user-memory-write"
                                    << "done"
                                    << "Verify OK";
  // No reply is lost here; the write succeeds, but the verify read returns 0xFF instead of 0x33.
  // That mismatch alone makes the outcome "failed" with a "Verify FAIL" message.
  QTest::addRow("user memory byte, a cell that does not keep it")
      << TAction::UserByte << "" << true << "user-memory-write"
      << "failed"
      << "Verify FAIL";
}

void TestOperationRecords::operationLeavesItsRecord() {
  QFETCH(TAction, action);
  QFETCH(QString, lostReply);
  QFETCH(bool, stuckCell);
  QFETCH(QString, operation);
  QFETCH(QString, outcome);
  QFETCH(QString, message);
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  // A 100 ms reply timeout makes the lost-reply rows fail after a short wait rather than the
  // normal timeout.
  ReplyTimeoutMs = 100;
  sim.setModel([&](sim::Model &m) {
    sim::Faults faults = m.faults();
    faults.dropReplyTo = lostReply.toStdString();
    // -1 means no stuck bank, so the address of 2 only has an effect in the row that sets bank 50.
    faults.stuckCellBank = stuckCell ? 50 : -1;
    faults.stuckCellAddress = 2;
    m.setFaults(faults);
  });
  TMessageCatcher catcher;
  // Every message box is answered Yes, so confirmations such as the factory reset go ahead. The
  // boxes' texts are collected for the check further down.
  catcher.answer = QMessageBox::Yes;
  Run(sim, action);

  TRecordStore store(ParseRecordLocation(sim.linkDirectory.filePath("record.sqlite")).Location);
  QString error;
  // An empty filter returns every record in the store. Exactly one row proves the operation wrote
  // one record, and that a failed write still writes one.
  const auto rows = FindRecords(store, {}, &error);
  QVERIFY2(rows && rows->size() == 1, qPrintable(error));
  const TRecordRow &row = rows->front();
  QCOMPARE(row.Operation, operation);
  QCOMPARE(row.Outcome, outcome);
  QVERIFY2(row.Message.startsWith(message), qPrintable(row.Message));
  QCOMPARE(row.Encoder.Serial, sim.window.Encoder.Signature.KVT_Serial);
  // For a failed write the record's message must be one of the texts the user saw in a box. The
  // user-memory verify failure is left out of this check.
  if (outcome == QLatin1String("failed") && action != TAction::UserByte)
    QVERIFY(catcher.texts.contains(row.Message));
  // For the configuration write, Parameters holds the requested 32 and Before holds the 16 read
  // from the simulator before writing. After is compared only when the outcome is "done".
  if (action == TAction::ConfigurationWrite) {
    const QString field = QStringLiteral("Pos Filter Value");
    QCOMPARE(row.Parameters.value(field).toULongLong(), 32ULL);
    QCOMPARE(row.Before.value(field).toULongLong(), 16ULL);
    if (outcome == QLatin1String("done")) QCOMPARE(row.After.value(field).toULongLong(), 32ULL);
  }
}

QTEST_MAIN(TestOperationRecords)
#include "tst_operationrecords.moc"
