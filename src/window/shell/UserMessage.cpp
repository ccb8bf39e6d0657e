/*
 * Shows message and question boxes titled with the application title and records each text in the
 * run log.
 */
#include "window/shell/UserMessage.h"

#include "logic/shell/RunLog.h"
#include "window/Main.h"

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  // The text is logged before the box blocks, so the log holds it while the box is still open.
  AppendToRunLog(QStringLiteral("message: ") + text);
  QMessageBox box(icon, QString::fromLatin1(TMainForm::ApplicationTitle), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  box.exec();
}

void TellNotSupported(QWidget *parent, const QString &operation) {
  ShowUserMessage(parent,
                  operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
}

bool AskUser(QWidget *parent, const QString &question) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(TMainForm::ApplicationTitle), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("UserQuestion"));
  // No is the default button, so pressing Enter without a choice answers No.
  box.setDefaultButton(QMessageBox::No);
  const bool yes = box.exec() == QMessageBox::Yes;
  AppendToRunLog(QStringLiteral("question: ") + question +
                 (yes ? QStringLiteral(" - Yes") : QStringLiteral(" - No")));
  return yes;
}
