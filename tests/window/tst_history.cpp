// The production record in the window: the History view reached from the production
// panel and by Ctrl+Shift+H, its filters and its export; what the user is told when
// the record cannot be written; and a record of the connected encoder.

#include "FileDialogAnswer.h"
#include "SimulatedWindow.h"
#include "record/RecordQuery.h"
#include "record/RecordStore.h"
#include "window/record/HistoryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

namespace {

// Serials[i] belongs to made[i] in FillRecord. The view shows them in reverse order.
const QStringList Serials{"7K3M2Q", "5D8W1C", "7K3M2Q", "9F2K7T"};  // oldest first

TRecordLocation FileIn(const QTemporaryDir &folder, const QString &name) {
  // Builds the record location for a file inside the test folder.
  return ParseRecordLocation(folder.filePath(name)).Location;
}

// Four records: zero presets of two NivUX encoders, a factory reset, a power-cycling
// test that was cancelled.
void FillRecord(const TRecordLocation &location) {
  // Each record is started and then completed with its outcome. A failing QVERIFY2 returns from
  // this helper only, carrying the store's error text.
  TRecordStore store(location);
  const QList<std::tuple<QString, TRecordOperation, TRecordOutcome>> made{
      {"QD049-R06-MT12-ST19", TRecordOperation::ZeroPreset, TRecordOutcome::Done},
      {"QD080-P01-A12", TRecordOperation::ZeroPreset, TRecordOutcome::Failed},
      {"QD049-R06-MT12-ST19", TRecordOperation::FactoryReset, TRecordOutcome::Done},
      {"KX064-SC-M12-24", TRecordOperation::PowerCycleTest, TRecordOutcome::Cancelled},
  };
  QString error;
  for (qsizetype i = 0; i < made.size(); ++i) {
    const auto &[part, operation, outcome] = made[i];
    TRecordStart start{.Operation = operation};
    start.Encoder.Serial = Serials[i];
    start.Encoder.PartNumber = part;
    const std::optional<QString> uid = store.Start(start, &error);
    QVERIFY2(uid && store.Complete(*uid, {.Outcome = outcome}, &error), qPrintable(error));
    // Waiting 2 ms gives each record a start time of its own, so newest-first order is fixed.
    QTest::qWait(2);  // each in a millisecond of its own
  }
}

// The serial numbers the view shows, top to bottom.
QStringList ShownSerials(const THistoryDialog &view) {
  const QAbstractItemModel *model = view.tvHistory->model();
  // The serial number is column 4 of the view's model.
  const int serialColumn = 4;
  QStringList serials;
  for (int row = 0; row < model->rowCount(); ++row)
    serials << model->index(row, serialColumn).data().toString();
  return serials;
}

// The shortcut as a user types it: modifiers down, the key down and up, modifiers up.
void TypeCtrlShift(QWidget *target, Qt::Key key) {
  // Sends the keys in typing order, with the modifier flags each event carries at that point.
  const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
  QTest::keyPress(target, Qt::Key_Control, Qt::ControlModifier);
  QTest::keyPress(target, Qt::Key_Shift, ctrlShift);
  QTest::keyPress(target, key, ctrlShift);
  QTest::keyRelease(target, key, ctrlShift);
  QTest::keyRelease(target, Qt::Key_Shift, Qt::ControlModifier);
  QTest::keyRelease(target, Qt::Key_Control, Qt::NoModifier);
}

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT

 private slots:
  // Keeps these window tests off the machine's real serial ports.
  void initTestCase() { IsolateFromRealPorts(); }
  void opensNewestFirst_data();
  void opensNewestFirst();
  void filters_data();
  void filters();
  void exportsTheFilteredRows();
  void unwritableRecord_data();
  void unwritableRecord();
  void recordsTheConnectedEncoder();

 private:
  // One temporary folder serves all tests in the class; each test or row uses a file name of its
  // own.
  QTemporaryDir Folder;
};

void TestHistory::opensNewestFirst_data() {
  QTest::addColumn<bool>("byShortcut");
  QTest::newRow("production panel's button") << false;
  QTest::newRow("Ctrl+Shift+H") << true;
}

void TestHistory::opensNewestFirst() {
  QFETCH(bool, byShortcut);
  // Each data row gets its own file, so the second row does not read the records written by the
  // first.
  const TRecordLocation location = FileIn(Folder, QStringLiteral("open-%1.sqlite").arg(byShortcut));
  FillRecord(location);
  TMainForm window;
  // The init timer is stopped so it does not fire during the test.
  window.initTimer->stop();
  // The second argument is the require-record flag used by unwritableRecord.
  window.UseRecord(location, false);
  window.show();
  if (byShortcut) {
    TypeCtrlShift(window.edUnit, Qt::Key_H);
  } else {
    // Ctrl+Shift+P shows the production panel, which holds the History button.
    TypeCtrlShift(window.edUnit, Qt::Key_P);
    QVERIFY(window.btnHistory->isVisible());
    window.btnHistory->click();
  }
  QVERIFY(window.HistoryView && window.HistoryView->isVisible());
  // The four serials in reverse order of making.
  QCOMPARE(ShownSerials(*window.HistoryView), (QStringList{"9F2K7T", "7K3M2Q", "5D8W1C", "7K3M2Q"}));
  QCOMPARE(window.HistoryView->lblHistoryCount->text(), QStringLiteral("4 records"));
  // Records made while it is closed are there when it opens again.
  window.HistoryView->close();
  // Four more records are added while the view is closed; reopening it shows all 8.
  FillRecord(location);
  window.btnHistoryClick();
  QCOMPARE(ShownSerials(*window.HistoryView).size(), 8);
  // Ctrl+H is not the shortcut.
  window.HistoryView->close();
  // Only a release with Ctrl held is sent; the view must stay hidden.
  QTest::keyRelease(window.edUnit, Qt::Key_H, Qt::ControlModifier);
  QVERIFY(!window.HistoryView->isVisible());
}

void TestHistory::filters_data() {
  QTest::addColumn<QString>("serial");
  QTest::addColumn<QString>("part");
  QTest::addColumn<int>("operation");  // index in the choice, 0: any
  QTest::addColumn<int>("outcome");    // index in the choice, 0: any
  QTest::addColumn<int>("sinceDays");  // from today + days; a large number: no bound
  QTest::addColumn<int>("untilDays");
  QTest::addColumn<QStringList>("shown");
  // 1000 stands for "no bound"; filters() sets a date only for values below it.
  const int none = 1000;
  // One is added because index 0 of each choice is "any".
  const int zeroPreset = 1 + int(RecordOperations().indexOf(TRecordOperation::ZeroPreset));
  const int done = 1 + int(RecordOutcomes().indexOf(TRecordOutcome::Done));
  QTest::newRow("nothing") << ""
                           << "" << 0 << 0 << none << none
                           << QStringList{"9F2K7T", "7K3M2Q", "5D8W1C", "7K3M2Q"};
  // The serial filter matches whole serials, so only the two 7K3M2Q records are shown.
  QTest::newRow("serial") << "7K3M2Q"
                          << "" << 0 << 0 << none << none << QStringList{"7K3M2Q", "7K3M2Q"};
  // "QD0" is the beginning of QD049 and QD080, which keeps three records and drops KX064.
  QTest::newRow("part beginning") << ""
                                  << "QD0" << 0 << 0 << none << none
                                  << QStringList{"7K3M2Q", "5D8W1C", "7K3M2Q"};
  // The zero presets are records 0 and 1; newest first this gives 5D8W1C, then 7K3M2Q.
  QTest::newRow("operation") << ""
                             << "" << zeroPreset << 0 << none << none << QStringList{"5D8W1C", "7K3M2Q"};
  // Adding outcome done drops the failed 5D8W1C preset.
  QTest::newRow("operation and outcome") << ""
                                         << "" << zeroPreset << done << none << none << QStringList{"7K3M2Q"};
  // All records are made today in UTC, so "from today" and "to today" keep all four, while
  // tomorrow and yesterday keep none.
  QTest::newRow("from today") << ""
                              << "" << 0 << 0 << 0 << none
                              << QStringList{"9F2K7T", "7K3M2Q", "5D8W1C", "7K3M2Q"};
  QTest::newRow("to today") << ""
                            << "" << 0 << 0 << none << 0
                            << QStringList{"9F2K7T", "7K3M2Q", "5D8W1C", "7K3M2Q"};
  QTest::newRow("from tomorrow") << ""
                                 << "" << 0 << 0 << 1 << none << QStringList{};
  QTest::newRow("to yesterday") << ""
                                << "" << 0 << 0 << none << -1 << QStringList{};
}

void TestHistory::filters() {
  QFETCH(QString, serial);
  QFETCH(QString, part);
  QFETCH(int, operation);
  QFETCH(int, outcome);
  QFETCH(int, sinceDays);
  QFETCH(int, untilDays);
  QFETCH(QStringList, shown);
  const TRecordLocation location = FileIn(Folder, QStringLiteral("filters.sqlite"));
  // Every row shares one file, which is filled only on the first row.
  if (!QFile::exists(location.FilePath)) FillRecord(location);
  TMainForm window;
  window.initTimer->stop();
  window.UseRecord(location, false);
  window.btnHistoryClick();
  THistoryDialog &view = *window.HistoryView;

  QTest::keyClicks(view.edHistorySerial, serial);
  QTest::keyClicks(view.edHistoryPart, part);
  view.cbHistoryOperation->setCurrentIndex(operation);
  view.cbHistoryOutcome->setCurrentIndex(outcome);
  // The bounds are built from the UTC date, the same clock the record's times are compared against
  // here.
  const QDate today = QDateTime::currentDateTimeUtc().date();
  if (sinceDays < 1000) {
    view.cbHistorySince->setChecked(true);
    view.deHistorySince->setDate(today.addDays(sinceDays));
  }
  if (untilDays < 1000) {
    view.cbHistoryUntil->setChecked(true);
    view.deHistoryUntil->setDate(today.addDays(untilDays));
  }
  QCOMPARE(ShownSerials(view), shown);
  QCOMPARE(view.lblHistoryCount->text(), QStringLiteral("%1 records").arg(shown.size()));
}

// Every filtered row, as the program writes its CSV files.
void TestHistory::exportsTheFilteredRows() {
  TMainForm window;
  window.initTimer->stop();
  const TRecordLocation location = FileIn(Folder, QStringLiteral("export.sqlite"));
  FillRecord(location);
  window.UseRecord(location, false);
  window.btnHistoryClick();
  THistoryDialog &view = *window.HistoryView;
  // The part filter "QD049" keeps records 0 and 2, both 7K3M2Q; the factory reset is newer, so it
  // comes first.
  QTest::keyClicks(view.edHistoryPart, QStringLiteral("QD049"));

  const QString file = Folder.filePath(QStringLiteral("history"));
  const TFileDialogAnswer answer(file);
  view.btnHistoryExport->click();
  QCOMPARE(answer.suffixes, QStringList{"csv"});
  QFile written(file + QStringLiteral(".csv"));
  QVERIFY(written.open(QIODevice::ReadOnly));
  const QByteArray csv = written.readAll();
  const QList<QByteArray> lines = csv.split('\n');
  // Splitting on LF leaves CR at the end of each line; the checks below rely on that.
  QCOMPARE(lines.size(), 4);  // the heading, two records and the end after the last CR LF
  QVERIFY(lines[0].startsWith("Started (UTC);Completed (UTC);Operation;"));
  for (int line = 1; line <= 2; ++line) {
    QVERIFY2(lines[line].contains(";done;7K3M2Q;QD049-R06-MT12-ST19;") && lines[line].endsWith('\r'),
             lines[line]);
  }
  QVERIFY(lines[1].contains(";factory-reset;"));
  QVERIFY(lines[2].contains(";zero-preset;"));
  // The status line counts the exported rows and names the file with native separators.
  QCOMPARE(view.lblHistoryExport->text(),
           QStringLiteral("2 records exported to ") + QDir::toNativeSeparators(written.fileName()));
}

void TestHistory::unwritableRecord_data() {
  QTest::addColumn<QStringList>("parameters");
  QTest::addColumn<bool>("requireRecord");
  QTest::addColumn<bool>("starts");
  // The first two rows run in production mode, either through the window parameter or through the
  // require-record flag; the third runs without it.
  QTest::newRow("/PROIZVODNJA") << QStringList{"/proizvodnja"} << false << false;
  QTest::newRow("--require-record") << QStringList{} << true << false;
  QTest::newRow("otherwise") << QStringList{} << false << true;
}

// Two operations on a record no one can write: in production mode neither starts and
// each is refused with its reason; otherwise both run, and only the first warns.
void TestHistory::unwritableRecord() {
  QFETCH(QStringList, parameters);
  QFETCH(bool, requireRecord);
  QFETCH(bool, starts);
  // A plain file named "a-file" stands where the record's folder would have to be, so
  // "a-file/record.sqlite" cannot be created.
  QFile blocker(Folder.filePath(QStringLiteral("a-file")));
  QVERIFY(blocker.open(QIODevice::WriteOnly));
  TMainForm window(parameters);
  window.initTimer->stop();
  window.UseRecord(FileIn(Folder, QStringLiteral("a-file/record.sqlite")), requireRecord);
  TMessageCatcher messages;
  const std::optional<TOperationRecord> first = window.StartRecord(TRecordOperation::FactoryReset);
  const std::optional<TOperationRecord> second = window.StartRecord(TRecordOperation::FactoryReset);
  QCOMPARE(first.has_value(), starts);
  QCOMPARE(second.has_value(), starts);
  // In production mode each start is refused with its own message, giving 2. Otherwise only the
  // first start warns, giving 1.
  QCOMPARE(messages.texts.size(), starts ? 1 : 2);
  for (const QString &text : std::as_const(messages.texts))
    QVERIFY2(
        text.startsWith(starts ? QLatin1String("The production record at ")
                               : QLatin1String("Factory reset was not started: the production record at ")),
        qPrintable(text));
}

// A record started and completed by the window names the encoder it identified and
// the interface it found.
void TestHistory::recordsTheConnectedEncoder() {
  TSimulatedWindow simulated("nivux");
  QVERIFY(simulated.identify());
  TMainForm &window = simulated.window;
  const TRecordLocation location = FileIn(Folder, QStringLiteral("connected.sqlite"));
  // This record requires a writable file, which the fresh file in the test folder is.
  window.UseRecord(location, true);
  std::optional<TOperationRecord> record =
      window.StartRecord(TRecordOperation::KeyWrite, {{QStringLiteral("value"), QStringLiteral("0x12")}});
  QVERIFY(record && record->Recorded());
  window.CompleteRecord(*record, TRecordOutcome::Done, QStringLiteral("Comm OK"));

  TRecordStore store(location);
  QString error;
  // An empty filter returns every row; the file must hold exactly the one record made above.
  const auto rows = FindRecords(store, {}, &error);
  QVERIFY2(rows && rows->size() == 1, qPrintable(error));
  const TRecordRow &row = rows->front();
  // The serial must match both the identified signature and the literal 7K3M2Q, which ties the
  // record to the simulated encoder.
  QCOMPARE(row.Encoder.Serial, window.Encoder.Signature.KVT_Serial);
  QCOMPARE(row.Encoder.Serial, QStringLiteral("7K3M2Q"));
  QCOMPARE(row.Encoder.PartNumber, QStringLiteral("QD049-R06-MT12-ST19"));
  QCOMPARE(row.Encoder.Family, FamilyNivUX);
  QCOMPARE(row.Encoder.BissSerial, window.Encoder.Signature.SerialNumber);
  QCOMPARE(row.Encoder.Firmware, window.Encoder.Signature.KVT_FWverStr);
  // The record names the simulator's port and an interface version beginning with "U380-4K".
  QCOMPARE(row.Interface.Port, simulated.port());
  QVERIFY2(row.Interface.Version.startsWith(QLatin1String("U380-4K")), qPrintable(row.Interface.Version));
  QCOMPARE(row.Operation, QStringLiteral("key-write"));
  QCOMPARE(row.Parameters.value(QStringLiteral("value")).toString(), QStringLiteral("0x12"));
  QCOMPARE(row.Outcome, QStringLiteral("done"));
  QCOMPARE(row.Message, QStringLiteral("Comm OK"));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
