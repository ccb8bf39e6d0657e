#include "app/FileDialogs.h"

#include "link/TextHelpers.h"

#include <QApplication>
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
  return chosen.isEmpty() ? chosen : WithCsvExtension(chosen);
}

QString AskFileToOpen(QFileDialog *dialog, const QString &title) { return AskFileName(dialog, title); }
