#include "logic/config/ErrorMapFile.h"

#include "logic/TextHelpers.h"
#include "logic/config/ErrorMap.h"

#include <map>
#include <optional>

namespace {

const QString Heading1 = QStringLiteral("NivUX Error Map");
const QString Heading2 = QStringLiteral("Point;Value");
const QString SerialField = QStringLiteral("Serial: ");
const QString PartField = QStringLiteral("Part: ");
const QByteArray LineEnd = QByteArrayLiteral("\r\n");

QString LineMessage(const QString &message, int number, const QString &line) {
  return QStringLiteral("%1 at line %2: %3\r\n").arg(message).arg(number).arg(line);
}

// The messages of a data line, as the map's file format has always worded them.
QString IgnoringData(int number, const QString &line) {
  return LineMessage(QStringLiteral("Ignoring data"), number, line);
}
QString ConvertError(int number, const QString &line) {
  return LineMessage(QStringLiteral("Convert Error"), number, line);
}
QString PointOutOfRange(int number, const QString &line) {
  return QStringLiteral("Bank number out of allowed range at line %1): %2\r\n").arg(number).arg(line);
}
QString ValueOutOfRange(int number, const QString &line) {
  return QStringLiteral("Point value out of range at line %1): %2\r\n").arg(number).arg(line);
}
QString PointRepeated(int number, const QString &line, qint64 point, int first) {
  return QStringLiteral("Point %1 given again at line %2 (first at line %3): %4\r\n")
      .arg(point)
      .arg(number)
      .arg(first)
      .arg(line);
}

struct TDataLine {
  int Number = 0;
  QString Text;
  qint64 Value = 0;
};

// Line 1's field that begins with name, without the name; empty when there is none.
QString HeaderField(const QString &line, const QString &name) {
  for (const QString &field : line.split(QChar(';')))
    if (field.startsWith(name)) return field.mid(name.size()).trimmed();
  return {};
}

// Accepted when unwrapping the bytes the values stand for gives the values back; a
// message for every point where it does not.
QString CheckValues(const std::vector<TDataLine> &points, std::vector<qint8> &bytes) {
  bytes.clear();
  for (const TDataLine &point : points) bytes.push_back(ErrorMapByte(point.Value));
  const std::vector<qint32> unwrapped = UnwrapErrorMap(bytes);
  QString errors;
  for (std::size_t p = 0; p < points.size(); ++p)
    if (unwrapped[p] != points[p].Value) errors += ValueOutOfRange(points[p].Number, points[p].Text);
  return errors;
}

}  // namespace

QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const std::vector<qint32> &values) {
  QByteArray text = Heading1.toLatin1() + IdentityFields(identity) + LineEnd + Heading2.toLatin1() + LineEnd;
  for (std::size_t point = 0; point < values.size(); ++point)
    text += QByteArray::number(qulonglong(point)) + ';' + QByteArray::number(values[point]) + LineEnd;
  return text;
}

QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const TErrorMapLayout &layout,
                            const std::vector<TBiSS_bank> &banks) {
  return ErrorMapFileText(identity, ErrorMapValues(layout, banks));
}

QStringList ErrorMapFileLines(const QByteArray &content) {
  QStringList lines = QString::fromLatin1(content).split(QChar('\n'));
  // The line end of the last line leaves an empty text behind it, not a line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QString &line : lines)
    if (line.endsWith(QChar('\r'))) line.chop(1);
  return lines;
}

TErrorMapFileContent ParseErrorMapFile(const QStringList &lines, int pointCount,
                                       const std::function<void(int line)> &lineStarting) {
  TErrorMapFileContent file;
  std::map<qint64, TDataLine> points;
  for (int index = 0; index < lines.size(); ++index) {
    const int number = index + 1;
    const QString &line = lines[index];
    if (lineStarting) lineStarting(number);
    if (number == 1) {
      if (!line.startsWith(Heading1)) {
        file.Errors = QStringLiteral("Can't find \"NivUX Error Map\" on Line 1!");
        return file;
      }
      file.Serial = HeaderField(line, SerialField);
      file.PartNumber = HeaderField(line, PartField);
      continue;
    }
    if (number == 2) {
      if (!line.startsWith(Heading2)) {
        file.Errors = QStringLiteral("Can't find \"Point;Value\" on Line 2!");
        return file;
      }
      continue;
    }

    const QStringList fields = SplitFields(line, QChar(';'));
    if (fields.size() != 2) {
      file.Errors += IgnoringData(number, line);
      continue;
    }
    const std::optional<qint64> point = StrictIntegerText(fields[0]);
    const std::optional<qint64> value = StrictIntegerText(fields[1]);
    if (!point || !value) {
      file.Errors += ConvertError(number, line);
    } else if (*point < 0 || *point >= pointCount) {
      file.Errors += PointOutOfRange(number, line);
    } else if (const auto given = points.find(*point); given != points.end()) {
      file.Errors += PointRepeated(number, line, *point, given->second.Number);
    } else {
      points[*point] = TDataLine{number, line, *value};
    }
  }
  if (!file.Errors.isEmpty()) return file;

  // Each line names a different point below pointCount, so as many lines as points
  // name every point.
  if (int(points.size()) < pointCount) {
    file.Errors = QStringLiteral("Number of lines in the file is not correct (512+2)");
    return file;
  }
  std::vector<TDataLine> inOrder;
  for (const auto &[point, line] : points) inOrder.push_back(line);
  file.Errors = CheckValues(inOrder, file.Bytes);
  if (!file.Errors.isEmpty()) file.Bytes.clear();
  return file;
}

QString ErrorMapOriginWarning(const TErrorMapFileContent &file, const TEncoderIdentity &connected) {
  const QString serial = QString::fromLatin1(IdentityFieldText(connected.Serial)).trimmed();
  const QString part = QString::fromLatin1(IdentityFieldText(connected.PartNumber)).trimmed();
  const bool otherSerial = !file.Serial.isEmpty() && file.Serial != serial;
  const bool otherPart = !file.PartNumber.isEmpty() && file.PartNumber != part;
  if (!otherSerial && !otherPart) return {};
  return QStringLiteral(
             "The file was saved from another encoder:\r\n"
             "file: part %1, serial %2\r\n"
             "connected: part %3, serial %4")
      .arg(file.PartNumber, file.Serial, part, serial);
}
