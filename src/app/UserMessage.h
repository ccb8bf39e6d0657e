#pragma once

// A modal message the user must close before the work goes on. The box is named
// "UserMessage" so that tests can find it and close it.

#include <QMessageBox>
#include <QString>

class QWidget;

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon = QMessageBox::Warning);
