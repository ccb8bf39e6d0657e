#pragma once

// Answers the file dialogs the program opens, as a user would: with a file name, or
// by cancelling when the name is empty. Keeps each dialog's title and default suffix.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QThread>
#include <QTimer>

class TFileDialogAnswer {
 public:
  explicit TFileDialogAnswer(QString fileName)
      : file_(std::move(fileName)), loopLevel_(QThread::currentThread()->loopLevel()) {
    timer_.setInterval(5);
    timer_.callOnTimeout([this] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      // A dialog still being shown has no event loop yet to end.
      if (dialog == nullptr || QThread::currentThread()->loopLevel() <= loopLevel_) return;
      titles << dialog->windowTitle();
      suffixes << dialog->defaultSuffix();
      if (file_.isEmpty()) return dialog->reject();
      // Typed into the name field and confirmed: the dialog adds its default suffix. A
      // file that exists would bring the overwrite question, so tests name new files.
      dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file_);
      static_cast<QDialog *>(dialog)->accept();
    });
    timer_.start();
  }
  QStringList titles;
  QStringList suffixes;

 private:
  QString file_;
  int loopLevel_;
  QTimer timer_;
};
