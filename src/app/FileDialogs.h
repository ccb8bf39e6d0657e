#pragma once

// The file dialogs of the tools that save and load CSV files. Each sounds the
// question beep before it opens and leaves the program's number format alone: the
// files hold integers and fixed-format numbers only.

#include <QString>

class QFileDialog;

// Asks where to save a CSV file; dialog adds the suffix "csv" to a name typed without
// one. Returns the name with its extension replaced by ".csv", or an empty text when
// the user cancelled or declined to replace the ".csv" file a name with another
// extension stands for.
QString AskCsvFileToSave(QFileDialog *dialog, const QString &title);

// Asks for a file to load; an empty text when the user cancelled.
QString AskFileToOpen(QFileDialog *dialog, const QString &title);
