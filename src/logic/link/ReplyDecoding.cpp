/*
 * Decodes the interface's replies to read, write, buffer-fill, commit and position commands. Each
 * decoder checks the leading result code in a fixed order and builds failure text as message,
 * command and reply. The read decoder parses the hex bytes into a scratch bank before copying. The
 * position decoder rebuilds the 64-bit frame from 16 hex digits, then checks the inverted BiSS
 * CRC-6 computed by BissCrc6 with a table built at compile time. It also splits out the status
 * bits, multiturn and singleturn values.
 */
#include "logic/link/ReplyDecoding.h"

#include "logic/TextHelpers.h"

#include <algorithm>

namespace {

// Both letter cases are accepted, and any other character gives -1.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool IsHexText(QByteArrayView text) {
  // Empty text counts as hex.
  return std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

// remainder of i * x^6 divided by x^6 + x + 1, for every 6-bit i
constexpr std::array<quint8, 64> BissCrc6Table = [] {
  // Each entry shifts the 6-bit value left six times, reducing by x^6 + x + 1 (0x43) whenever bit
  // 5 is set.
  std::array<quint8, 64> table{};
  for (unsigned i = 0; i < 64; ++i) {
    unsigned remainder = i;
    for (int bit = 0; bit < 6; ++bit)
      remainder = (remainder & 0x20) ? ((remainder << 1) ^ 0x43) : (remainder << 1);
    table[i] = quint8(remainder & 0x3F);
  }
  return table;
}();
// The table is checked at compile time against three known entries.
static_assert(BissCrc6Table[1] == 3 && BissCrc6Table[32] == 35 && BissCrc6Table[63] == 2);

QLatin1String Latin1(QByteArrayView bytes) { return QLatin1String(bytes.data(), bytes.size()); }

// text := bytes in upper case, reusing text's storage.
void AssignUpperCase(QString &text, QByteArrayView bytes) {
  // The text is resized and then written in place, so a string with enough capacity is not
  // reallocated.
  text.resize(bytes.size());
  QChar *character = text.data();
  for (const char byte : bytes)
    *character++ = QChar(QLatin1Char(byte >= 'a' && byte <= 'z' ? char(byte - 'a' + 'A') : byte));
}

bool ContainsTimeout(QByteArrayView reply) {
  constexpr QByteArrayView Timeout("TIMEOUT");
  // Setting bit 0x20 lower-cases a letter, so only places starting with 't' or 'T' reach the
  // case-insensitive compare.
  for (qsizetype at = 0; at + Timeout.size() <= reply.size(); ++at) {
    if ((reply.at(at) | 0x20) == 't' &&
        qstrnicmp(reply.data() + at, Timeout.data(), size_t(Timeout.size())) == 0)
      return true;
  }
  return false;
}

// message + command + separator + reply: the form of every protocol failure text.
QString FailureText(const char *message, QByteArrayView command, QByteArrayView reply,
                    const char *separator = " RCV: ") {
  return QLatin1String(message) + Latin1(command) + QLatin1String(separator) + Latin1(reply);
}

bool Fail(QString &errorText, const char *message, QByteArrayView command, QByteArrayView reply,
          const char *separator = " RCV: ") {
  errorText = FailureText(message, command, reply, separator);
  return false;
}

// The two decimal digits after "1:" of an end-of-bank reply; -1 when they are not.
int BankEndByteCount(QByteArrayView reply) {
  // For example, "1:07..." gives 7. A reply of fewer than four bytes, or non-digits, gives -1.
  if (reply.size() < 4) return -1;
  const char tens = reply.at(2);
  const char ones = reply.at(3);
  if (tens < '0' || tens > '9' || ones < '0' || ones > '9') return -1;
  return (tens - '0') * 10 + (ones - '0');
}

}  // namespace

// Groups run from the most significant down, six bits at a time, each step a table lookup on crc
// XOR group. For a 32-bit frame the caller passes (32+2+5)/6 = 6 groups, covering 36 bits.
quint8 BissCrc6(qint32 groups, quint64 data) {
  quint8 crc = 0;
  for (qint32 group = groups - 1; group >= 0; --group) {
    // Groups above the 64 data bits are zero padding.
    const quint64 bits = group * 6 < 64 ? (data >> (group * 6)) & 0x3F : 0;
    crc = BissCrc6Table[crc ^ bits];
  }
  return crc;
}

QByteArrayView TrimReply(QByteArrayView reply) {
  const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  qsizetype begin = 0;
  qsizetype end = reply.size();
  while (begin < end && isBlank(reply.at(begin))) ++begin;
  while (end > begin && isBlank(reply.at(end - 1))) --end;
  // An all-blank reply becomes empty.
  return reply.sliced(begin, end - begin);
}

bool DecodeReadReply(QByteArrayView command, QByteArrayView trimmedReply, quint8 count, TBiSS_bank &buffer,
                     QString &errorText) {
  const QByteArrayView reply = trimmedReply;
  // The "Error" text is tested before the digit codes.
  if (reply.startsWith("Error")) return Fail(errorText, "Error\r\nCMD: ", command, reply);
  if (reply.startsWith('3')) return Fail(errorText, "BiSS Timeout\r\nCMD: ", command, reply);
  if (reply.startsWith('2'))
    return Fail(errorText, "Address > 127 or DataLength > 64\r\nCMD: ", command, reply);

  // Only "0:00:" counts as complete, and a code of 1 is an end of bank.
  const bool complete = reply.startsWith("0:00:");
  const bool bankEnd = reply.startsWith('1');
  int toTake = count;
  if (bankEnd) {
    errorText = FailureText("End of bank reached\r\nCMD: ", command, reply);
    // The end-of-bank words are set first, so a partial read that succeeds still carries them.
    toTake = BankEndByteCount(reply);
    if (toTake == 0) {
      errorText += QLatin1String("\r\nNo data read");
      return false;
    }
  } else if (!reply.startsWith('0')) {
    return Fail(errorText, "Unexpected result\r\nCMD: ", command, reply);
  }

  // A good reply cut short ("0", "0:00") is short of data.
  if (reply.size() != 2 * qsizetype(count) + 5)
    return Fail(errorText, "Not enough data received back\r\nCMD: ", command, reply);
  // The length must be five prefix characters plus two hex digits per byte, for example 13 for a
  // count of 4. A '0' reply that is not "0:00:" fails even at the right length.
  if (!complete && !bankEnd) return Fail(errorText, "Unexpected result\r\nCMD: ", command, reply);
  // A bank end never holds more bytes than were asked for, nor more than one bank.
  toTake = std::min({toTake, int(count), int(buffer.size())});
  // Undecodable bank-end digits (-1) end here with false, and the end-of-bank words stay in
  // errorText.
  if (toTake <= 0) return false;

  // Bytes go into a scratch bank so that a bad digit further on leaves buffer untouched.
  TBiSS_bank taken;
  for (int i = 0; i < toTake; ++i) {
    const int high = HexDigitValue(reply.at(5 + 2 * i));
    const int low = HexDigitValue(reply.at(6 + 2 * i));
    if (high < 0 || low < 0)
      return Fail(errorText, "Invalid hexadecimal data received back\r\nCMD: ", command, reply);
    taken[i] = quint8(high * 16 + low);
  }
  std::copy_n(taken.begin(), toTake, buffer.begin());
  // A partial read keeps its end-of-bank words.
  if (complete) errorText.clear();
  return true;
}

bool DecodeWriteReply(QByteArrayView command, QByteArrayView trimmedReply, QString &errorText) {
  const QByteArrayView reply = trimmedReply;
  // Codes are tested from 3 down to 0. Any other first character is unexpected.
  if (reply.startsWith('3')) return Fail(errorText, "BiSS Timeout\r\nCMD: ", command, reply);
  if (reply.startsWith('2')) return Fail(errorText, "Address > 127\r\nCMD: ", command, reply);
  if (reply.startsWith('1')) return Fail(errorText, "Non-writable address\r\nCMD: ", command, reply);
  if (reply.startsWith('0')) {
    errorText.clear();
    return true;
  }
  return Fail(errorText, "Unexpected result\r\nCMD: ", command, reply);
}

bool DecodeFillReply(QByteArrayView command, QByteArrayView reply, QString &errorText) {
  // The code is tested on the reply as received, so a reply with leading blanks fails. The reply
  // is trimmed only for the failure words.
  if (reply.startsWith('0')) return true;
  const QByteArrayView shown = TrimReply(reply);
  if (reply.startsWith('1'))
    return Fail(errorText, "Buffer write error (idx > 63 or data > 255)\r\nCMD: ", command, shown);
  return Fail(errorText, "Unexpected result\r\nCMD: ", command, shown);
}

bool DecodeCommitReply(QByteArrayView command, QByteArrayView trimmedReply, QString &errorText) {
  const QByteArrayView reply = trimmedReply;
  // This code's failure words use "RCV: " without a leading space.
  if (reply.startsWith('4')) return Fail(errorText, "BiSS Timeout\r\nCMD: ", command, reply, "RCV: ");
  if (reply.startsWith('3'))
    return Fail(errorText, "Address > 127 or Data len > 64 or 0\r\nCMD: ", command, reply);
  if (reply.startsWith('2'))
    return Fail(errorText, "CRC error or incorrect Data len\r\nCMD: ", command, reply);
  if (reply.startsWith('1'))
    return Fail(errorText, "Non-writable address or bank end\r\nCMD: ", command, reply);
  // A bare "0" without ":00" is unexpected.
  if (reply.startsWith("0:00")) {
    errorText.clear();
    return true;
  }
  return Fail(errorText, "Unexpected result\r\nCMD: ", command, reply);
}

void DecodePositionReply(QByteArrayView reply, quint8 multiturnBits, quint8 singleturnBits,
                         TEncoderPosition &position, QString &errorText) {
  // ErrComm is reset first. TIMEOUT anywhere in the reply, in any case, stops the decode before
  // the length is checked.
  position.ErrComm = TransactOk;
  position.ErrTimeout = ContainsTimeout(reply);
  if (position.ErrTimeout) {
    position.RxData = QString::fromLatin1(reply);
    errorText += QLatin1String("; Timeout! ");
    return;
  }
  // The length is counted on the reply before trimming.
  if (reply.size() != 17) {
    position.RxData = QString::fromLatin1(reply);
    position.ErrComm = 99;
    errorText += QLatin1String("; Received data is not 17 chars long! ");
    return;
  }
  const QByteArrayView text = TrimReply(reply);
  AssignUpperCase(position.RxData, text);
  const auto unexpectedCharacters = [&] {
    position.ErrComm = 98;
    errorText += QLatin1String("; Received data contains unexpected characters! ");
  };
  // A non-hex first character gives 98 even when a colon follows. Otherwise a colon anywhere gives
  // 97 before the full hex test.
  if (text.isEmpty() || HexDigitValue(text.at(0)) < 0) return unexpectedCharacters();
  if (text.contains(':')) {
    position.ErrComm = 97;
    errorText += QLatin1String("; Received data contains unexpected character \":\"! ");
    return;
  }
  if (text.size() != 16 || !IsHexText(text)) return unexpectedCharacters();
  const int frameBits = multiturnBits + singleturnBits;
  // The position bits plus the eight status and CRC bits must fit in the 64 bits of 16 digits.
  if (frameBits > 56) {
    position.ErrComm = PositionFrameTooLong;
    errorText += QLatin1String("; Position frame longer than 56 bits! ");
    return;
  }

  quint64 raw = 0;
  // Sixteen hex digits build the 64-bit value most significant first.
  for (const char digit : text) raw = (raw << 4) | quint64(HexDigitValue(digit));
  AssignBinaryText(position.RxBinDebug, 64, raw);

  // Top frameBits + 8 bits: multiturn, singleturn, error, warning, inverted CRC.
  const quint64 frame = raw >> (56 - frameBits);
  // For 32 frame bits the frame is raw >> 24: 32 position bits, then two status bits, then six CRC
  // bits.
  const quint8 receivedCrc = frame & 0x3F;
  const quint8 statusBits = (frame >> 6) & 0x3;
  const quint64 positionBits = frame >> 8;
  // The CRC covers the position and status bits, padded to whole 6-bit groups. The CRC received is
  // stored inverted.
  const quint8 crc = BissCrc6((frameBits + 2 + 5) / 6, (positionBits << 2) | statusBits);
  position.ErrCRC = crc != (~receivedCrc & 0x3F);
  // The error and warning bits are active low.
  position.ErrBit = (statusBits & 0x2) == 0;
  position.WarnBit = (statusBits & 0x1) == 0;
  position.MTST_value = qint64(positionBits);
  // Only the 16 bits above the singleturn field are kept, read as signed. With no multiturn bits,
  // MT_value keeps its old value.
  if (multiturnBits > 0) position.MT_value = qint16(quint16(positionBits >> singleturnBits));
  // A zero singleturn length takes the mask 0, which avoids a shift by 64.
  const quint64 singleturnMask = singleturnBits == 0 ? 0 : (~quint64(0) >> (64 - singleturnBits));
  position.ST_value = quint32(positionBits & singleturnMask);
}
