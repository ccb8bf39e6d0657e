#pragma once

// The "History" view: the production record's operations, newest first, filtered by
// serial number, part number, operation, outcome and dates, and the filtered rows
// exported to a CSV file. The table is a model over one query with the filters in
// SQL, fetched as it scrolls, so 100,000 records open as fast as ten.

#include "record/RecordQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFileDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class TRecordStore;

class THistoryDialog : public QDialog {
  Q_OBJECT

 public:
  // store: open, and outliving the dialog. saveDialog asks where the export goes.
  THistoryDialog(TRecordStore &store, QFileDialog *saveDialog, QWidget *parent);

  // Runs the filter again: the records as they are now.
  void Refresh();
  // The filter the controls describe.
  TRecordFilter Filter() const;
  void btnHistoryExportClick();

  QLineEdit *edHistorySerial = nullptr;
  QLineEdit *edHistoryPart = nullptr;
  QComboBox *cbHistoryOperation = nullptr;
  QComboBox *cbHistoryOutcome = nullptr;
  QCheckBox *cbHistorySince = nullptr;
  QDateEdit *deHistorySince = nullptr;
  QCheckBox *cbHistoryUntil = nullptr;
  QDateEdit *deHistoryUntil = nullptr;
  QTableView *tvHistory = nullptr;
  QLabel *lblHistoryCount = nullptr;
  QPushButton *btnHistoryExport = nullptr;
  QLabel *lblHistoryExport = nullptr;

 private:
  TRecordStore &Store;
  QFileDialog *SaveDialog;
  QSqlQueryModel *Model = nullptr;
};
