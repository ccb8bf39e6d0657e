#include "app/FileDialogs.h"

#include "app/UserMessage.h"
#include "link/TextHelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

QString AskFileName(QFileDialog *dialog, const QString &title) {
  dialog->setWindowTitle(title);
  QApplication::beep();
  if (dialog->exec() != QDialog::Accepted) return {};
  const QStringList files = dialog->selectedFiles();
  return files.isEmpty() ? QString() : files.first();
}

}  // namespace

QString AskCsvFileToSave(QFileDialog *dialog, const QString &title) {
  const QString chosen = AskFileName(dialog, title);
  if (chosen.isEmpty()) return chosen;
  // The dialog asked about the name chosen; one whose extension is replaced names
  // another file, which the user has not been asked about yet.
  const QString written = WithCsvExtension(chosen);
  if (written != chosen && QFileInfo::exists(written) &&
      !AskUser(dialog->parentWidget(), QStringLiteral("%1 already exists.\r\nDo you want to replace it?")
                                           .arg(QDir::toNativeSeparators(written))))
    return {};
  return written;
}

QString AskFileToOpen(QFileDialog *dialog, const QString &title) { return AskFileName(dialog, title); }
