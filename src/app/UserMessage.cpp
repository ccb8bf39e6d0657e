#include "app/UserMessage.h"

#include <QApplication>

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  box.exec();
}
