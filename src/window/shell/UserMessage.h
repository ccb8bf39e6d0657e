#pragma once

// A modal message the user must close before the work goes on, and a question with
// the buttons Yes and No. The boxes are named "UserMessage" and "UserQuestion" so that
// tests can find them, close or answer them. A text too large for the screen (a long
// list of a file's faults) scrolls inside a box that fits the screen.

#include <QMessageBox>
#include <QString>

class QWidget;

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Warning);

// The messages shown so far in this run and the text of the last one: what an
// operation's record keeps as the message the user saw.
quint64 UserMessagesShown();
const QString &LastUserMessage();

// Tells the user that operation ("Filling the error map with zeros") does not apply to
// the connected encoder, before anything was sent to it.
void TellNotSupported(QWidget *parent, const QString &operation);

// True only when the user answers Yes; closing the box answers No.
bool AskUser(QWidget *parent, const QString &question);
