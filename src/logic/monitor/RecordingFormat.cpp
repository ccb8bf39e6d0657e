#include "logic/monitor/RecordingFormat.h"

#include <QLocale>
#include <QStringList>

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

QString SuperFastLine(double elapsedMs, const TEncoderPosition &frame, quint8 multiturnBits,
                      const QString &errorText, const QString &decimalPoint) {
  // Written for every sample at the interface's full rate, so built in one string.
  QString line;
  line.reserve(64 + errorText.size());
  // The general format with the locale's decimal separator and no thousands separators.
  line += QString::number(elapsedMs, 'g', 15).replace(QLatin1Char('.'), decimalPoint);
  // A failed exchange brought no reply, and a reply that is no frame no counts: what
  // the frame holds then is an earlier frame's, so those fields stay empty.
  if (frame.ErrComm != TransactOk) return line + QLatin1String(";;;;") + errorText + QLatin1Char(';');
  line += QLatin1String(";0x");
  // A reply that is no frame ("TIMEOUT" and its carriage return) must not split the row.
  for (const QChar c : frame.RxData)
    if (c.unicode() >= 0x20 && c != QLatin1Char(';')) line += c;
  if (frame.ErrTimeout) return line + QLatin1String(";;;") + errorText + QLatin1Char(';');
  // Without multiturn bits the decoder leaves the multiturn count of an earlier frame.
  const qint32 multiturn = multiturnBits == 0 ? 0 : frame.MT_value;
  line += QLatin1Char(';') + QString::number(multiturn) + QLatin1Char(';') + QString::number(frame.ST_value) +
          QLatin1Char(';') + errorText + QLatin1Char(';');
  return line.trimmed();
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

QString SuperFastFinishedText(quint32 samples, double elapsedMs) {
  return QStringLiteral("FINISHED. Number of samples: %1. Frame rate: %2 Hz")
      .arg(samples)
      .arg(FrameRateHz(samples, elapsedMs));
}

QString ElapsedSecondsText(double elapsedMs, int decimals) {
  return FormatNumber(elapsedMs / 1000.0, 8, decimals) + QStringLiteral(" seconds");
}
