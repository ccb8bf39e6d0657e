#pragma once

// The file dialogs of the tools that save and load files. Each sounds the question
// beep before it opens and leaves the program's number format alone: the files hold
// integers and fixed-format numbers only.

#include <QString>

class QFileDialog;
class QWidget;

// Asks where to save a file; dialog asks before it overwrites the name chosen and adds
// its default suffix to a name typed without one. An empty text when the user cancelled.
QString AskFileToSave(QFileDialog *dialog, const QString &title);

// A file saved under written rather than the name chosen in the dialog (its extension
// replaced) has not been asked about: true when written may be saved, after asking
// whether to replace it when it exists.
bool MayReplaceInstead(QWidget *parent, const QString &chosen, const QString &written);

// Asks where to save a CSV file; dialog adds the suffix "csv" to a name typed without
// one. Returns the name with its extension replaced by ".csv", or an empty text when
// the user cancelled or declined to replace the ".csv" file a name with another
// extension stands for.
QString AskCsvFileToSave(QFileDialog *dialog, const QString &title);

// Asks for a file to load; an empty text when the user cancelled.
QString AskFileToOpen(QFileDialog *dialog, const QString &title);
