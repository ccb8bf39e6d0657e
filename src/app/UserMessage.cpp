/*
 * Both boxes are modal, carry the application title and an object name for lookup, and return only
 * once closed.
 */
#include "app/UserMessage.h"

#include "app/Main.h"

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  QMessageBox box(icon, QString::fromLatin1(TMainForm::ApplicationTitle), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  box.exec();
}

bool AskUser(QWidget *parent, const QString &question) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(TMainForm::ApplicationTitle), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("UserQuestion"));
  // No is the default, so pressing Enter declines.
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}
