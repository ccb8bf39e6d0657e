#include "logic/monitor/RecordingFormat.h"

#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <cstring>

#include "logic/TextHelpers.h"
#include "logic/monitor/PositionReadout.h"

namespace {

const QLatin1String PositionColumns("Time(ms);RX;MT;ST;Error;");

QString Prefix(TRecordingMode mode) {
  switch (mode) {
    case TRecordingMode::Debug:
      return QStringLiteral("TEST_");
    case TRecordingMode::Detail:
      return QStringLiteral("POSITION_D_");
    case TRecordingMode::Fast:
    case TRecordingMode::SuperFast:
      break;
  }
  return QStringLiteral("POSITION_");
}

// Every field followed by ";", the line trimmed of blanks at both ends.
QString Line(const QStringList &fields) {
  QString line;
  for (const QString &field : fields) line += field + QLatin1Char(';');
  return line.trimmed();
}

QStringList PositionFields(const TRecordedPosition &position) {
  return {QString::number(position.ElapsedMs), position.Rx, position.Mt, position.St, position.Error};
}

// The significant digits of a number in fixed notation: its digits less the zeros
// that lead.
qsizetype SignificantDigits(QByteArrayView fixed) {
  qsizetype count = 0;
  for (const char c : fixed)
    if (c >= '0' && c <= '9' && (count > 0 || c != '0')) ++count;
  return count;
}

// Writes a line into memory sized for it beforehand: the super-fast line is built for
// every sample, and QByteArray's appends of single characters cost a call each.
class TLineWriter {
 public:
  explicit TLineWriter(qsizetype capacity) : line_(capacity, Qt::Uninitialized), out_(line_.data()) {}
  void put(char c) { *out_++ = c; }
  void put(QByteArrayView bytes) {
    // An empty field may come without storage (a null data pointer), which memcpy
    // must not be given.
    if (bytes.isEmpty()) return;
    std::memcpy(out_, bytes.data(), size_t(bytes.size()));
    out_ += bytes.size();
  }
  template <typename Integer>
  void putInteger(Integer value) {
    out_ = std::to_chars(out_, out_ + MaxIntegerDigits, value).ptr;
  }
  // QString::number(value, 'g', 15) with the given decimal separator. The standard
  // library's general form gives the same digits; it writes integral values where Qt
  // may choose the exponent form ("2e+05"), so those stay with Qt. A value whose
  // shortest form has at most 15 digits (every stopwatch reading in nanoseconds) has
  // no other 15-digit form, and the shortest fixed form is the quicker to find.
  void putGeneralNumber(double value, QByteArrayView decimalPoint) {
    constexpr int Significant = 15;
    if (!(value >= 1e-4 && value < 1e15 && value != std::floor(value)))
      return put(QByteArray::number(value, 'g', Significant).replace('.', decimalPoint));
    char digits[MaxNumberDigits];
    const char *end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed).ptr;
    if (SignificantDigits(QByteArrayView(digits, end - digits)) > Significant)
      end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, Significant).ptr;
    const QByteArrayView number(digits, end - digits);
    const qsizetype point = number.indexOf('.');
    if (point < 0) return put(number);
    put(number.first(point));
    put(decimalPoint);
    put(number.sliced(point + 1));
  }
  QByteArray finish() {
    line_.truncate(out_ - line_.constData());
    return std::move(line_);
  }

  static constexpr qsizetype MaxIntegerDigits = 24;
  static constexpr qsizetype MaxNumberDigits = 32;

 private:
  QByteArray line_;
  char *out_;
};

// The debug columns after Temperature: two code words, two values that depend on the
// family, the decoding sensor.
constexpr int DebugValueColumns = 5;

}  // namespace

QString FileNameSafe(const QString &text) {
  static const QString refused = QStringLiteral("\\/:*?\"<>|");
  QString safe = text;
  for (QChar &c : safe)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E || refused.contains(c)) c = QLatin1Char('_');
  return safe;
}

QString RecordingFileName(TRecordingMode mode, const QString &partNumber, const QString &serial,
                          const QDateTime &time) {
  return Prefix(mode) + FileNameSafe(partNumber) + QLatin1Char('_') + FileNameSafe(serial) +
         QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".csv");
}

QString RecordingHeader(TRecordingMode mode, bool family3, int sensors) {
  switch (mode) {
    case TRecordingMode::Fast:
    case TRecordingMode::SuperFast:
      return PositionColumns;
    case TRecordingMode::Detail:
      return QStringLiteral("Time(ms);MT;ST;Error;DetailedStatus;SignalLevel;");
    case TRecordingMode::Debug:
      break;
  }
  QString header = PositionColumns + QStringLiteral("Status;Supply;Signal;Temperature;CodeA;CodeB;") +
                   (family3 ? QStringLiteral("DecodeTreshold;DecodeWarning;")
                            : QStringLiteral("ResetCnt;CycleTime(clks);")) +
                   QStringLiteral("DecodSelect;");
  for (int sensor = 1; sensor <= sensors; ++sensor) header += QStringLiteral("MIS%1;").arg(sensor);
  return header;
}

QString FastLine(const TRecordedPosition &position) { return Line(PositionFields(position)); }

QString DetailLine(const TRecordedPosition &position, const TRecordedStatus &status) {
  QStringList fields = PositionFields(position);
  fields.removeAt(1);  // no RX column
  return Line(fields << status.Status << status.Signal);
}

QString DebugLine(const TRecordedPosition &position, const TRecordedStatus &status,
                  const TDebugViewState *debug, bool family3, int sensors) {
  QStringList fields = PositionFields(position);
  fields << status.Status << status.Supply << status.Signal << status.Temperature;
  if (debug == nullptr) {
    for (int i = 0; i < DebugValueColumns + sensors; ++i) fields << QString();
    return Line(fields);
  }
  fields << debug->NivUXdbg_k1 << debug->NivUXdbg_k2;
  if (family3)
    fields << QString::number(debug->NivUXdbg_komparacijski_nivo)
           << QString::number(debug->NivUXdbg_komp_warning);
  else
    fields << QString::number(debug->NivUXdbg_ResetCnt) << QString::number(debug->NivUXdbg_CycleTime);
  fields << QString::number(debug->NivUXdbg_IzbranDekod);
  for (int i = 0; i < std::min(sensors, DebugSensorCapacity); ++i)
    fields << QString::number(debug->NivUXdbg_MIS[i]);
  return Line(fields);
}

QString SuperFastErrorText(const TEncoderPosition &frame) {
  if (frame.ErrComm != TransactOk) return QStringLiteral("COMMUNICATION ERROR (%1)").arg(frame.ErrComm);
  if (frame.ErrTimeout) return QStringLiteral("ENCODER TIMEOUT ERROR");
  return PositionErrorText(frame, false, 0, 0);
}

QByteArray LocaleDecimalPoint() { return QLocale().decimalPoint().toLocal8Bit(); }

QByteArray SuperFastLine(double elapsedMs, const TEncoderPosition &frame, quint8 multiturnBits,
                         const QString &errorText, QByteArrayView decimalPoint) {
  const QByteArray error = errorText.toLocal8Bit();
  // A character of the reply takes at most four bytes in the system's code page.
  TLineWriter line(TLineWriter::MaxNumberDigits + 2 * decimalPoint.size() + 4 * frame.RxData.size() +
                   2 * TLineWriter::MaxIntegerDigits + error.size() + 8);
  line.putGeneralNumber(elapsedMs, decimalPoint);
  const auto putError = [&line, &error] {
    line.put(error);
    line.put(';');
    return line.finish();
  };
  // A failed exchange brought no reply, and a reply that is no frame no counts: what
  // the frame holds then is an earlier frame's, so those fields stay empty.
  if (frame.ErrComm != TransactOk) {
    line.put(";;;;");
    return putError();
  }
  line.put(";0x");
  // A reply that is no frame ("TIMEOUT" and its carriage return) must not split the row.
  for (const QChar c : frame.RxData) {
    if (c.unicode() < 0x20 || c == QLatin1Char(';')) continue;
    if (c.unicode() < 0x80)
      line.put(char(c.unicode()));
    else
      line.put(QString(c).toLocal8Bit());
  }
  line.put(';');
  if (frame.ErrTimeout) {
    line.put(";;");
    return putError();
  }
  // Without multiturn bits the decoder leaves the multiturn count of an earlier frame.
  line.putInteger(multiturnBits == 0 ? 0 : frame.MT_value);
  line.put(';');
  line.putInteger(frame.ST_value);
  line.put(';');
  return putError();
}

QString RecordingMarkerLine(TRecordingMode mode, quint32 elapsedMs, const QString &text, bool family3,
                            int sensors) {
  const qsizetype columns = RecordingHeader(mode, family3, sensors).count(QLatin1Char(';'));
  // The Error column: the fifth, or the fourth where there is no RX column.
  const qsizetype errorColumn = mode == TRecordingMode::Detail ? 3 : 4;
  QStringList fields(columns);
  fields[0] = QString::number(elapsedMs);
  fields[errorColumn] = QString(text).replace(QLatin1Char(';'), QLatin1Char(','));
  return Line(fields);
}

qint64 FrameRateHz(quint32 samples, double elapsedMs) {
  if (!(elapsedMs > 0)) return 0;
  return RoundHalfEven(samples / elapsedMs * 1000.0);
}

QString SuperFastFinishedText(quint32 samples, double elapsedMs, const QString &stoppedWhy) {
  const QString end = stoppedWhy.isEmpty() ? QStringLiteral("FINISHED.")
                                           : QStringLiteral("STOPPED EARLY: %1.").arg(stoppedWhy);
  return QStringLiteral("%1 Number of samples: %2. Frame rate: %3 Hz")
      .arg(end)
      .arg(samples)
      .arg(FrameRateHz(samples, elapsedMs));
}

QString ElapsedSecondsText(double elapsedMs, int decimals) {
  return FormatNumber(elapsedMs / 1000.0, 8, decimals) + QStringLiteral(" seconds");
}
