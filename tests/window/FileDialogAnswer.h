#pragma once

// Answers the file dialogs the program opens, as a user would: with a file name, or
// by cancelling when the name is empty; with a file type picked from the dialog's list
// first when fileType (counted from 1) is given. Keeps each dialog's title, default
// suffix and the name it offered.

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QTimer>

class TFileDialogAnswer {
 public:
  explicit TFileDialogAnswer(QString fileName, int fileType = 0)
      : file_(std::move(fileName)), fileType_(fileType), loopLevel_(QThread::currentThread()->loopLevel()) {
    timer_.setInterval(5);
    timer_.callOnTimeout([this] {
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      // A dialog still being shown has no event loop yet to end.
      if (dialog == nullptr || QThread::currentThread()->loopLevel() <= loopLevel_) return;
      auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      titles << dialog->windowTitle();
      offered << name->text();
      if (file_.isEmpty()) return dialog->reject();
      // Picked with the keyboard, so the dialog hears of it as of a user's choice.
      if (fileType_ > 0) {
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        while (types->currentIndex() < fileType_ - 1) QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() > fileType_ - 1) QTest::keyClick(types, Qt::Key_Up);
      }
      suffixes << dialog->defaultSuffix();
      // Typed into the name field and confirmed: the dialog adds its default suffix. A
      // file that exists would bring the overwrite question, so tests name new files.
      name->setText(file_);
      static_cast<QDialog *>(dialog)->accept();
    });
    timer_.start();
  }
  QStringList titles;
  QStringList suffixes;
  QStringList offered;

 private:
  QString file_;
  int fileType_;
  int loopLevel_;
  QTimer timer_;
};
