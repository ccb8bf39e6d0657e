/*
 * Runs the caller's QFileDialog modally with a title and a beep, then returns the first selected
 * file, or empty text on cancel. For CSV files, the chosen name is turned into its .csv form and
 * checked for overwriting, because the dialog only asked about the name it showed.
 */
#include "window/shell/FileDialogs.h"

#include "logic/TextHelpers.h"
#include "window/shell/UserMessage.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

QString AskFileName(QFileDialog *dialog, const QString &title) {
  dialog->setWindowTitle(title);
  QApplication::beep();
  if (dialog->exec() != QDialog::Accepted) return {};
  const QStringList files = dialog->selectedFiles();
  // An accepted dialog with no selection is treated like a cancel.
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QString AskFileToSave(QFileDialog *dialog, const QString &title) { return AskFileName(dialog, title); }

bool MayReplaceInstead(QWidget *parent, const QString &chosen, const QString &written) {
  // Asks only when the written name differs from the chosen one and already exists. For example,
  // choosing a.txt when a.csv exists asks about a.csv. The dialog itself already asked about
  // a.txt.
  return written == chosen || !QFileInfo::exists(written) ||
         AskUser(parent, QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                             .arg(QDir::toNativeSeparators(written)));
}

QString AskCsvFileToSave(QFileDialog *dialog, const QString &title) {
  const QString chosen = AskFileName(dialog, title);
  if (chosen.isEmpty()) return chosen;
  const QString written = WithCsvExtension(chosen);
  // The question is parented to the dialog's parent, and a refusal returns empty text as a cancel
  // does.
  return MayReplaceInstead(dialog->parentWidget(), chosen, written) ? written : QString();
}

QString AskFileToOpen(QFileDialog *dialog, const QString &title) { return AskFileName(dialog, title); }
