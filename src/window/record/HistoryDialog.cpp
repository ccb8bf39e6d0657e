/*
 * Lists the stored records in a table and exports them to CSV. The filters are serial, part
 * number, operation, outcome and a UTC day range. Every filter change rebuilds a TRecordFilter
 * from the widgets, reruns a count and the row query, and binds the table's QSqlQueryModel to the
 * new query. Export runs its own search with the same filter rather than reading the model, so it
 * saves every matching record.
 */
#include "window/record/HistoryDialog.h"

#include "logic/WholeFile.h"
#include "record/RecordExec.h"
#include "record/RecordSchema.h"
#include "record/RecordStore.h"
#include "window/shell/FileDialogs.h"
#include "window/shell/UserMessage.h"
#include "window/shell/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>

namespace {

// The first item of both combos, with no item data, so Filter leaves that criterion unset.
const QString AnyChoice = QStringLiteral("(any)");

// A date filter: its box switches it on, the date edit holds the day (UTC).
void CreateDateFilter(QCheckBox *&box, QDateEdit *&date, const char *boxName, const char *dateName,
                      const QString &caption, QWidget *parent) {
  box = createNamed<QCheckBox>(boxName, caption, parent);
  // Starts at today's UTC date and stays disabled until its box is checked.
  date = createNamed<QDateEdit>(dateName, QDateTime::currentDateTimeUtc().date(), parent);
  date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  date->setCalendarPopup(true);
  date->setEnabled(false);
  QObject::connect(box, &QCheckBox::toggled, date, &QWidget::setEnabled);
}

// Midnight UTC of the given day; for day D as the "to" date, the bound becomes D + 1 at 00:00 UTC.
QDateTime StartOfUtcDay(const QDate &day) { return QDateTime(day, QTime(0, 0), Qt::UTC); }

}  // namespace

// The store is kept by reference, so it must outlive the dialog; the save dialog is used only for
// export.
THistoryDialog::THistoryDialog(TRecordStore &store, QFileDialog *saveDialog, QWidget *parent)
    : QDialog(parent), Store(store), SaveDialog(saveDialog) {
  setObjectName(QStringLiteral("HistoryDialog"));
  setWindowTitle(QStringLiteral("History"));
  resize(1100, 600);

  CREATE(edHistorySerial, this);
  CREATE(edHistoryPart, this);
  edHistorySerial->setPlaceholderText(QStringLiteral("whole serial number"));
  edHistoryPart->setPlaceholderText(QStringLiteral("beginning of the part number"));
  CREATE(cbHistoryOperation, this);
  cbHistoryOperation->addItem(AnyChoice);
  for (const TRecordOperation operation : RecordOperations())
    cbHistoryOperation->addItem(RecordOperationCaption(operation), int(operation));
  CREATE(cbHistoryOutcome, this);
  cbHistoryOutcome->addItem(AnyChoice);
  for (const TRecordOutcome outcome : RecordOutcomes())
    cbHistoryOutcome->addItem(RecordOutcomeName(outcome), int(outcome));
  CreateDateFilter(cbHistorySince, deHistorySince, "cbHistorySince", "deHistorySince",
                   QStringLiteral("From (UTC)"), this);
  CreateDateFilter(cbHistoryUntil, deHistoryUntil, "cbHistoryUntil", "deHistoryUntil",
                   QStringLiteral("To (UTC)"), this);

  CREATE(tvHistory, this);
  Model = new QSqlQueryModel(this);
  tvHistory->setModel(Model);
  tvHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvHistory->setWordWrap(false);
  tvHistory->verticalHeader()->hide();
  // Fixed row heights: the view never measures the rows it has not shown.
  tvHistory->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is the font height plus 6 px.
  tvHistory->verticalHeader()->setDefaultSectionSize(tvHistory->fontMetrics().height() + 6);
  tvHistory->horizontalHeader()->setDefaultSectionSize(120);
  CREATE(lblHistoryCount, this);
  CREATE(btnHistoryExport, QStringLiteral("Export to CSV"), this);
  btnHistoryExport->setToolTip(QStringLiteral("Saves the records the filters show, every one of them"));
  CREATE(lblHistoryExport, this);

  auto *grid = new QGridLayout(this);
  // Captions go in row 0 with their fields below in row 1.
  const auto addFilter = [grid](int column, const QString &caption, QWidget *field) {
    grid->addWidget(new QLabel(caption), 0, column);
    grid->addWidget(field, 1, column);
  };
  addFilter(0, QStringLiteral("Serial number"), edHistorySerial);
  addFilter(1, QStringLiteral("Part number"), edHistoryPart);
  addFilter(2, QStringLiteral("Operation"), cbHistoryOperation);
  addFilter(3, QStringLiteral("Outcome"), cbHistoryOutcome);
  grid->addWidget(cbHistorySince, 0, 4);
  grid->addWidget(deHistorySince, 1, 4);
  grid->addWidget(cbHistoryUntil, 0, 5);
  grid->addWidget(deHistoryUntil, 1, 5);
  // The table spans all seven columns; column 6 holds only the export button and takes all extra
  // width.
  grid->addWidget(tvHistory, 2, 0, 1, 7);
  grid->addWidget(lblHistoryCount, 3, 0, 1, 2);
  grid->addWidget(lblHistoryExport, 3, 2, 1, 4);
  grid->addWidget(btnHistoryExport, 3, 6);
  grid->setColumnStretch(6, 1);

  // Every keystroke or choice refreshes at once, rerunning both the count and the row query.
  const auto refresh = [this] { Refresh(); };
  connect(edHistorySerial, &QLineEdit::textChanged, this, refresh);
  connect(edHistoryPart, &QLineEdit::textChanged, this, refresh);
  connect(cbHistoryOperation, &QComboBox::currentIndexChanged, this, refresh);
  connect(cbHistoryOutcome, &QComboBox::currentIndexChanged, this, refresh);
  for (QCheckBox *box : {cbHistorySince, cbHistoryUntil}) connect(box, &QCheckBox::toggled, this, refresh);
  for (QDateEdit *date : {deHistorySince, deHistoryUntil})
    connect(date, &QDateEdit::dateChanged, this, refresh);
  connect(btnHistoryExport, &QPushButton::clicked, this, &THistoryDialog::btnHistoryExportClick);
  // Fills the table once with no criteria set.
  Refresh();
}

TRecordFilter THistoryDialog::Filter() const {
  TRecordFilter filter{.Serial = edHistorySerial->text().trimmed(),
                       .PartNumber = edHistoryPart->text().trimmed()};
  // The "(any)" item has no data, so its QVariant is invalid.
  if (const QVariant operation = cbHistoryOperation->currentData(); operation.isValid())
    filter.Operation = TRecordOperation(operation.toInt());
  if (const QVariant outcome = cbHistoryOutcome->currentData(); outcome.isValid())
    filter.Outcome = TRecordOutcome(outcome.toInt());
  if (cbHistorySince->isChecked()) filter.Since = StartOfUtcDay(deHistorySince->date());
  // The "to" day is included.
  if (cbHistoryUntil->isChecked()) filter.Until = StartOfUtcDay(deHistoryUntil->date().addDays(1));
  return filter;
}

// Counts the matching records and executes the row query. If either fails, the table is emptied
// and the error is shown in the count label.
void THistoryDialog::Refresh() {
  const TRecordFilter filter = Filter();
  QString error;
  QSqlQuery query = PrepareRecordQuery(Store.Database(), filter);
  const std::optional<qint64> count = CountRecords(Store, filter, &error);
  if (!count || !ExecRecordQuery(query, Store.Dialect(), &error)) {
    Model->clear();
    lblHistoryCount->setText(QStringLiteral("The record cannot be read: ") + error);
    return;
  }
  Model->setQuery(std::move(query));
  const QList<TRecordColumn> &columns = RecordColumns();
  // Captions are assigned by position, so column i of the query is RecordColumns()[i].
  for (qsizetype i = 0; i < columns.size(); ++i)
    Model->setHeaderData(int(i), Qt::Horizontal, QString::fromLatin1(columns[i].Caption));
  tvHistory->setColumnHidden(int(columns.size()), true);  // the database's own id
  // A new query resets the columns' widths: the times whole, the message wide.
  const int timeWidth =
      tvHistory->fontMetrics().horizontalAdvance(QStringLiteral("2024-12-31T23:59:59.999Z")) + 12;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const QLatin1String name(columns[i].Name);
    if (name == QLatin1String("started_utc") || name == QLatin1String("completed_utc"))
      tvHistory->setColumnWidth(int(i), timeWidth);
    else if (name == QLatin1String("message"))
      tvHistory->setColumnWidth(int(i), 3 * tvHistory->horizontalHeader()->defaultSectionSize());
  }
  // %L1 formats the count with the locale's digit grouping.
  lblHistoryCount->setText(QStringLiteral("%L1 records").arg(*count));
}

void THistoryDialog::btnHistoryExportClick() {
  const QString fileName = AskCsvFileToSave(SaveDialog, QStringLiteral("Export the history"));
  // An empty name means the user cancelled.
  if (fileName.isEmpty()) return;
  QString error;
  const std::optional<std::vector<TRecordRow>> rows = FindRecords(Store, Filter(), &error);
  // A failed search or write falls through to one message carrying whichever step's error was set.
  if (rows && WriteFileWhole(fileName, RecordsCsv(*rows), &error)) {
    lblHistoryExport->setText(QStringLiteral("%L1 records exported to %2")
                                  .arg(rows->size())
                                  .arg(QDir::toNativeSeparators(fileName)));
    return;
  }
  ShowUserMessage(this, QStringLiteral("The history could not be exported to %1:\r\n%2")
                            .arg(QDir::toNativeSeparators(fileName), error));
}
