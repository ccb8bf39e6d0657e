// The three link settings of the "Interface Settings" page: encoder supply, clock
// frequency and data length, each one interface command whose reply is shown.

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"

#include <QSpinBox>

namespace {

// The reply as received, or "Error " and the status of a failed exchange.
QString ReplyText(qint32 status, const QByteArray &reply) {
  if (status != TransactOk) return QStringLiteral("Error ") + QString::number(status);
  return QString::fromLatin1(reply);
}

QString SendLinkCommand(const QByteArray &command) {
  QByteArray reply;
  const qint32 status = Transact(InterfacePort, command, 0, reply);
  return ReplyText(status, reply);
}

}  // namespace

void TMainForm::rgEncoderPowerClick() {
  QByteArray reply;
  const bool on = rgEncoderPower->itemIndex() == 0;
  SupplyStatus = SwitchEncoderSupply(on, reply);
  lblEncoderPowerResult->setText(ReplyText(SupplyStatus, reply));
  // Nothing shown is live until the next reading, whoever switched the supply off
  // (Ctrl+2, the power-cycling test, a restart).
  if (!on) ShowReadoutStale();
}

bool TMainForm::SwitchSupplyControl(bool on) {
  rgEncoderPower->setItemIndex(on ? 0 : 1);
  return SupplyStatus == TransactOk;
}

// Both settings follow the text as it is typed, so typing 12 sends M01 and then M12.
void TMainForm::seFrequencyChange() {
  const QString text = seFrequency->cleanText();
  if (text.isEmpty()) return;
  const QString code = text.size() >= 2 ? text : QStringLiteral("0") + text;
  ToggleCommLight();
  lblFrequencyResult->setText(SendLinkCommand(QByteArrayLiteral("M") + code.toLatin1()));
}

void TMainForm::seDataLengthChange() {
  const QString text = seDataLength->cleanText();
  if (text.size() != 1) return;
  ToggleCommLight();
  lblDataLengthResult->setText(SendLinkCommand(QByteArrayLiteral("B") + text.toLatin1()));
}
