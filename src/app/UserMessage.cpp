#include "app/UserMessage.h"

#include "app/Main.h"

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  QMessageBox box(icon, QString::fromLatin1(TMainForm::ApplicationTitle), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  box.exec();
}
