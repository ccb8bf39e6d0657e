#include "app/UserMessage.h"

#include <QApplication>

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  box.exec();
}

bool AskUser(QWidget *parent, const QString &question) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("UserQuestion"));
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
