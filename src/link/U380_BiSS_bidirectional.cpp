/*
 * Implements the U380-4K protocol on top of Transact, using the shared InterfacePort. Each
 * operation builds its command text in place with Command. It exchanges the command through one
 * reused reply buffer and passes the reply to the ReplyDecoding functions. Failures are worded
 * into CommErrorText and the status is stored in EncoderPosition.ErrComm. Register reads fill
 * RegisterBuffer, which BufferValue then combines into numbers. Block writes send WriteBuffer byte
 * by byte and then commit it. Every path that can change the encoder's bank updates SelectedBank,
 * either to the confirmed bank or to NoBank.
 */
#include "link/U380_BiSS_bidirectional.h"

#include "logic/link/ReplyDecoding.h"

TPortHandle InterfacePort = InvalidPortHandle;
TBiSS_bank RegisterBuffer{};
TBiSS_bank WriteBuffer{};
QString CommErrorText;
quint8 MultiturnBits = 0;
quint8 SingleturnBits = 0;
TEncoderPosition EncoderPosition;
TEncoderSignature EncoderSignature;
quint8 EncoderFamily = FamilyNivUX;
quint16 SelectedBank = NoBank;

quint8 EdsDataLength = 0;
quint16 EdsProfileBank = NoBank;
quint16 UserBankStart = NoBank;
quint16 UserBankEnd = NoBank;
bool EdsCommonChecksumOk = false;
bool EdsProfileChecksumOk = false;

namespace {

// prefix + first (zero-padded to firstWidth) + ":" + second (3 digits), built in
// place: the main loop sends several per tick. Values of 100 or more keep all
// their digits.
class Command {
 public:
  // For example, Command("R", 4, 2, 16) builds "R04:016", and Command("Wbf", 5, 2, 200) builds
  // "Wbf05:200".
  Command(const char *prefix, unsigned first, int firstWidth, unsigned second) {
    while (*prefix != 0) text_[length_++] = *prefix++;
    AppendNumber(first, firstWidth);
    text_[length_++] = ':';
    AppendNumber(second, 3);
  }
  // Valid while this object lives.
  QByteArray bytes() const { return QByteArray::fromRawData(text_, length_); }

 private:
  // Digits are gathered from least significant up, then written back reversed. Zeros pad only up
  // to the width, so 1234 with width 3 stays "1234". Ten digits hold any 32-bit unsigned value.
  void AppendNumber(unsigned value, int width) {
    char digits[10];
    int count = 0;
    do {
      digits[count++] = char('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (; width > count; --width) text_[length_++] = '0';
    while (count > 0) text_[length_++] = digits[--count];
  }

  char text_[32];
  int length_ = 0;
};

// The receive buffer of every exchange, kept so that its memory is reused.
QByteArray &ReplyBuffer() {
  // Shared by every exchange, so each reply overwrites the previous one. Callers must finish with
  // a reply before the next Transact.
  static QByteArray reply;
  return reply;
}

QString CommErrorOfStatus(qint32 status) { return QStringLiteral("USB Comm Err ") + QString::number(status); }

}  // namespace

void RequestPosition() {
  QByteArray &reply = ReplyBuffer();
  // Expected length 0 means the reply is collected up to a carriage return.
  const qint32 status = Transact(InterfacePort, QByteArrayLiteral("4"), 0, reply);
  EncoderPosition.ErrComm = status;
  // Only a time-out keeps the partial reply for display. The error is appended to CommErrorText
  // rather than replacing it.
  if (status == TransactTimeout) EncoderPosition.RxData = QString::fromLatin1(reply);
  if (status != TransactOk) {
    CommErrorText +=
        QStringLiteral("; Error ") + QString::number(status) + QStringLiteral(" requesting position data! ");
    return;
  }
  DecodePositionReply(reply, MultiturnBits, SingleturnBits, EncoderPosition, CommErrorText);
}

bool ReadRegisters(quint8 address, quint8 count) {
  // Cleared first, so a failed read leaves zeros rather than an earlier bank's bytes.
  RegisterBuffer.fill(0);
  const Command read("R", count, 2, address);
  const QByteArray command = read.bytes();
  QByteArray &reply = ReplyBuffer();
  const qint32 status = Transact(InterfacePort, command, 0, reply);
  EncoderPosition.ErrComm = status;
  if (status != TransactOk) {
    CommErrorText = CommErrorOfStatus(status);
    return false;
  }
  return DecodeReadReply(command, TrimReply(reply), count, RegisterBuffer, CommErrorText);
}

bool WriteRegister(quint8 address, quint8 value, qint32 *exchangeStatus) {
  const Command write("Ws", value, 3, address);
  const QByteArray command = write.bytes();
  QByteArray &reply = ReplyBuffer();
  const qint32 status = Transact(InterfacePort, command, 0, reply);
  if (exchangeStatus) *exchangeStatus = status;
  // The reply is decoded only after a successful exchange. An error from the decoder stays in
  // CommErrorText unless the exchange itself failed.
  const bool confirmed = status == TransactOk && DecodeWriteReply(command, TrimReply(reply), CommErrorText);
  if (status != TransactOk) CommErrorText = CommErrorOfStatus(status);
  // An unconfirmed selection may still have reached the encoder.
  if (address == BankSelectRegister) SelectedBank = confirmed ? value : NoBank;
  return confirmed;
}

bool WriteBlock(quint8 address, quint8 count) {
  if (count > WriteBuffer.size()) {
    CommErrorText = QStringLiteral("Block write of more than 64 bytes refused");
    return false;
  }
  // Computed in int, so address + count cannot wrap. For example, address 0x3E with count 4 covers
  // 0x3E to 0x41 and therefore includes 0x40.
  const bool selectsBank = address <= BankSelectRegister && BankSelectRegister < address + count;
  // Forgotten before any byte is sent, so a failure at any step leaves NoBank.
  if (selectsBank) SelectedBank = NoBank;
  QByteArray &reply = ReplyBuffer();
  for (quint8 index = 0; index < count; ++index) {
    const Command fillCommand("Wbf", index, 2, WriteBuffer[index]);
    const QByteArray fill = fillCommand.bytes();
    const qint32 status = Transact(InterfacePort, fill, 0, reply);
    if (status != TransactOk) {
      CommErrorText = CommErrorOfStatus(status);
      return false;
    }
    if (!DecodeFillReply(fill, reply, CommErrorText)) return false;
  }
  // The commit names the number of buffered bytes and the first register they go to.
  const Command commitCommand("Wcn", count, 2, address);
  const QByteArray commit = commitCommand.bytes();
  const qint32 status = Transact(InterfacePort, commit, 0, reply);
  if (status != TransactOk) {
    CommErrorText = CommErrorOfStatus(status);
    return false;
  }
  if (!DecodeCommitReply(commit, TrimReply(reply), CommErrorText)) return false;
  // The byte that landed on 0x40. For address 0x3E, that is WriteBuffer[2].
  if (selectsBank) SelectedBank = WriteBuffer[BankSelectRegister - address];
  return true;
}

quint32 BufferValue(quint8 first, quint8 count) {
  quint32 value = 0;
  // Bytes are combined with the first one most significant: 0x12 then 0x34 give 0x1234. Indices
  // past the 64-byte bank are ignored. Beyond four bytes, the earliest ones shift out of the
  // 32-bit value.
  for (unsigned index = first; index < unsigned(first) + count && index < RegisterBuffer.size(); ++index)
    value = (value << 8) | RegisterBuffer[index];
  return value;
}

QString BufferValueText(quint8 first, quint8 count) { return QString::number(BufferValue(first, count)); }

qint32 SwitchEncoderSupply(bool on, QByteArray &reply) {
  // Forgotten before the exchange, whatever its outcome.
  SelectedBank = NoBank;
  return Transact(InterfacePort, on ? QByteArrayLiteral("N") : QByteArrayLiteral("F"), 0, reply);
}

void ResetDataSheetResults() {
  EdsProfileBank = NoBank;
  UserBankStart = NoBank;
  UserBankEnd = NoBank;
  EdsDataLength = 0;
  EdsCommonChecksumOk = false;
  EdsProfileChecksumOk = false;
}

void ShutdownProtocol() {
  // ClosePort also sets the handle to InvalidPortHandle. An already closed port just returns
  // false.
  ClosePort(InterfacePort);
  CommErrorText.clear();
  CommLog.clear();
  EncoderSignature = TEncoderSignature{};
  EncoderPosition = TEncoderPosition{};
}
