// The History view over a production record of 100,000 operations: the time from the
// click that opens it to the first rows painted, and from a filter's change to its
// rows painted, on an SQLite file. The goal is under 200 ms each.
//
//   history_bench [records] [folder]

#include "record/RecordStore.h"
#include "window/Main.h"
#include "window/record/HistoryDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// The records written in one transaction, as many stations would have made them over a
// year: 5,000 encoders of 20 part numbers, every operation and outcome.
bool FillRecord(const TRecordLocation &location, int records) {
  // Opens the store, so a file that cannot be opened ends the fill with the store's error on
  // stderr and nothing written.
  TRecordStore store(location);
  QString error;
  if (!store.Open(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  QSqlDatabase db = store.Database();
  // All rows go in one transaction and reach the file with the commit at the end; the result of
  // that commit is the fill's result.
  db.transaction();
  QSqlQuery insert(db);
  // Prepared once and bound anew for each row: the seven placeholders take the seven addBindValue
  // calls below in order, and every other column is the same literal in each row.
  insert.prepare(QStringLiteral(
      "INSERT INTO records (uid, started_utc, completed_utc, station, os_user, program_version, "
      "interface_port, "
      "interface_version, family, part_number, serial, biss_serial, extended_serial, firmware, operation, "
      "parameters, values_before, values_after, outcome, message) VALUES (?, ?, ?, 'bench-1', 'operator', "
      "'4.0.0.255', '/dev/ttyACM0', 'U380-4K BiSS C master V1.14', 2, ?, ?, '0x00000000', '', '2.5.8.9570', "
      "?, "
      "'{\"offset\":1234}', '{\"offset\":1200}', '{\"offset\":1234}', ?, 'Comm OK')"));
  const QDateTime first = QDateTime::currentDateTimeUtc().addDays(-365);
  for (int i = 0; i < records; ++i) {
    // Spreads the starts evenly over the year: with 100,000 records, row 50,000 starts 50,000 ×
    // 31,536,000 / 100,000 = 15,768,000 s (half a year) after the first. The qint64 cast keeps the
    // product, up to about 3.15e12, from overflowing int.
    const QDateTime started = first.addSecs(qint64(i) * 365 * 24 * 3600 / records);
    insert.addBindValue(QStringLiteral("bench-%1").arg(i));
    insert.addBindValue(started.toString(Qt::ISODateWithMs));
    insert.addBindValue(started.addSecs(3).toString(Qt::ISODateWithMs));
    // Part numbers run QD100 to QD119 by i % 20, so QD107 matches one row in 20.
    insert.addBindValue(QStringLiteral("QD%1-R06-MT12-ST19").arg(100 + i % 20));
    // Serials run S00000 to S04999, zero-padded to five digits; row 1234 gets S01234, the serial
    // the first filter searches for.
    insert.addBindValue(QStringLiteral("S%1").arg(i % 5000, 5, 10, QLatin1Char('0')));
    insert.addBindValue(RecordOperationName(RecordOperations()[(i / 7) % RecordOperations().size()]));
    // Index 1 onward, so the first entry of RecordOutcomes is never written; the outcome changes
    // every 3 rows, the operation above every 7.
    insert.addBindValue(RecordOutcomeName(RecordOutcomes()[1 + (i / 3) % (RecordOutcomes().size() - 1)]));
    if (!insert.exec()) {
      std::fprintf(stderr, "%s\n", qPrintable(insert.lastError().text()));
      return false;
    }
  }
  return db.commit();
}

// Runs change, then lets the view paint; milliseconds from the change to painted rows.
template <typename Change>
double TimeToPainted(QWidget *view, const Change &change) {
  // repaint() paints the view at once, and processEvents() then runs whatever the change queued,
  // so the time covers both before the clock is read.
  QElapsedTimer clock;
  clock.start();
  change();
  view->repaint();
  QApplication::processEvents();
  return clock.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  const int records = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  // QTemporaryDir replaces XXXXXX with random characters, so runs never share a folder, and it
  // removes the folder with its record on exit.
  QTemporaryDir folder(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/history-bench-XXXXXX")
                                : QDir::homePath() + QStringLiteral("/.history-bench-XXXXXX"));
  const TRecordLocation location =
      ParseRecordLocation(folder.filePath(QStringLiteral("record.sqlite"))).Location;
  if (!folder.isValid() || !FillRecord(location, records)) return 1;

  TMainForm window;
  window.initTimer->stop();
  window.UseRecord(location, false);
  window.show();
  // Handles the events of showing the window first, so they do not count toward the first
  // measurement.
  QApplication::processEvents();

  std::printf(
      "History view over %d records (SQLite, %s), from the change to the painted rows; goal under 200 ms\n",
      records, qPrintable(location.Text()));
  // Timed on the main window, since the dialog is only reached through HistoryView after the
  // click.
  const double openMs = TimeToPainted(&window, [&] { window.btnHistoryClick(); });
  THistoryDialog &view = *window.HistoryView;
  std::printf("  open (connect, count, first rows): %8.1f ms, %s\n", openMs,
              qPrintable(view.lblHistoryCount->text()));
  // Applied in order, each change on top of the filters left by the ones before it; the last four
  // undo the others, ending with every filter cleared.
  const struct {
    const char *name;
    std::function<void()> change;
  } filters[] = {
      {"serial number S01234", [&] { view.edHistorySerial->setText(QStringLiteral("S01234")); }},
      {"no serial again", [&] { view.edHistorySerial->clear(); }},
      {"part number QD107", [&] { view.edHistoryPart->setText(QStringLiteral("QD107")); }},
      {"and zero presets", [&] { view.cbHistoryOperation->setCurrentIndex(3); }},
      {"and failed", [&] { view.cbHistoryOutcome->setCurrentIndex(3); }},
      {"any outcome again", [&] { view.cbHistoryOutcome->setCurrentIndex(0); }},
      {"any operation again", [&] { view.cbHistoryOperation->setCurrentIndex(0); }},
      {"any part number again", [&] { view.edHistoryPart->clear(); }},
  };
  for (const auto &filter : filters) {
    const double ms = TimeToPainted(&view, filter.change);
    std::printf("  filter %-24s %8.1f ms, %s\n", filter.name, ms, qPrintable(view.lblHistoryCount->text()));
  }
  return 0;
}
