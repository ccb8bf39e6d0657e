/*
 * Shows the link state: the status label reads Comm OK in light green or Error in light red, each
 * followed by CommErrorText; an error also clears EncoderConnected.
 */
#include "app/Colors.h"
#include "app/Main.h"
#include "link/U380_BiSS_bidirectional.h"

#include <QPlainTextEdit>

void TMainForm::ReportCommOk() {
  lblStatus->setText(QStringLiteral("Comm OK\r\n") + CommErrorText);
  lblStatus->setColor(Colors::LightGreen);
}

void TMainForm::ReportCommError() {
  lblStatus->setText(QStringLiteral("Error\r\n") + CommErrorText);
  lblStatus->setColor(Colors::LightRed);
  EncoderConnected = false;
}

void TMainForm::ToggleCommLight() {
  pnlComm->toggleGreen();
  pnlComm->repaint();
}

void TMainForm::AddToMemo(const QString &line) { Memo1->appendPlainText(line); }
