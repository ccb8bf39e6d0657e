#pragma once

// A modal message the user must close before the work goes on, and a question with
// the buttons Yes and No. The boxes are named "UserMessage" and "UserQuestion" so that
// tests can find them, close or answer them.

#include <QMessageBox>
#include <QString>

class QWidget;

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Warning);

// True only when the user answers Yes; closing the box answers No.
bool AskUser(QWidget *parent, const QString &question);
