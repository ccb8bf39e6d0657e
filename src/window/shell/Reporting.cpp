/*
 * Shows the link's state in the status label, green for comm OK and red for errors, and logs each
 * new text. It also blinks the comm light and appends lines to the log memo.
 */
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/shell/RunLog.h"
#include "window/Main.h"

#include <QPlainTextEdit>

// The run's log gets every change of the link's state, not every tick that keeps it.
void TMainForm::ShowStatusText(const QString &text) {
  if (text == lblStatus->text()) return;
  lblStatus->setText(text);
  AppendToRunLog(QStringLiteral("status: ") + text);
}

void TMainForm::ReportCommOk() {
  ShowStatusText(QStringLiteral("Comm OK\r\n") + CommErrorText);
  // The colour is set on every call; TLabel::setColor itself skips an unchanged one.
  lblStatus->setColor(Colors::LightGreen);
}

void TMainForm::ReportCommError() {
  ShowStatusError(QStringLiteral("Error\r\n") + CommErrorText);
  EncoderConnected = false;
}

void TMainForm::ShowStatusError(const QString &text) {
  ShowStatusText(text);
  lblStatus->setColor(Colors::LightRed);
}

void TMainForm::ToggleCommLight() {
  pnlComm->toggleGreen();
  pnlComm->repaint();
}

void TMainForm::AddToMemo(const QString &line) { Memo1->appendPlainText(line); }
