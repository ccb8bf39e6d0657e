#include "logic/config/ErrorMapFile.h"

#include "logic/LoadedFile.h"
#include "logic/TextHelpers.h"
#include "logic/WriteFailure.h"
#include "logic/config/ErrorMap.h"

#include <QDir>

#include <map>
#include <optional>

namespace {

const QString ErrorMapTitle = QStringLiteral("NivUX Error Map");
const QString ErrorMapColumns = QStringLiteral("Point;Value");

QString LineMessage(const QString &message, int number, const QString &line) {
  return QStringLiteral("%1 at line %2: %3\r\n").arg(message).arg(number).arg(QuotedLine(line));
}

// The messages of a data line, as the map's file format has always worded them.
QString IgnoringData(int number, const QString &line) {
  return LineMessage(QStringLiteral("Ignoring data"), number, line);
}
QString ConvertError(int number, const QString &line) {
  return LineMessage(QStringLiteral("Convert Error"), number, line);
}
QString PointOutOfRange(int number, const QString &line) {
  return QStringLiteral("Bank number out of allowed range at line %1): %2\r\n")
      .arg(number)
      .arg(QuotedLine(line));
}
QString ValueOutOfRange(int number, const QString &line) {
  return QStringLiteral("Point value out of range at line %1): %2\r\n").arg(number).arg(QuotedLine(line));
}
QString PointRepeated(int number, const QString &line, qint64 point, int first) {
  return QStringLiteral("Point %1 given again at line %2 (first at line %3): %4\r\n")
      .arg(point)
      .arg(number)
      .arg(first)
      .arg(QuotedLine(line));
}

struct TDataLine {
  int Number = 0;
  QString Text;
  qint64 Value = 0;
};

// Accepted when unwrapping the bytes the values stand for gives the values back. The
// unwrapping goes from point to point, so each value is checked as the unwrapping
// would reach it from the good value before it (from the start for the first point):
// a value that breaks the rule is named, and the values after it are named only when
// they break it on their own. When no value breaks it, every value was checked against
// its neighbour, which is the unwrapping of the whole map.
QString CheckValues(const std::vector<TDataLine> &points, std::vector<qint8> &bytes) {
  bytes.clear();
  for (const TDataLine &point : points) bytes.push_back(ErrorMapByte(point.Value));
  QString errors;
  std::optional<std::size_t> lastGood;
  for (std::size_t p = 0; p < points.size(); ++p) {
    // The unwrapping of the good value's byte and this one, moved by the good value's
    // offset; the unwrapping starts as if from a byte 0 of value 0.
    const qint64 goodValue = lastGood ? points[*lastGood].Value : 0;
    const qint8 goodByte = lastGood ? bytes[*lastGood] : qint8(0);
    const qint64 reached = goodValue - goodByte + UnwrapErrorMap({goodByte, bytes[p]})[1];
    if (reached == points[p].Value)
      lastGood = p;
    else
      errors += ValueOutOfRange(points[p].Number, points[p].Text);
  }
  return errors;
}

}  // namespace

QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const std::vector<qint32> &values) {
  QByteArray text = ErrorMapTitle.toLatin1() + IdentityFields(identity) + LineEndBytes +
                    ErrorMapColumns.toLatin1() + LineEndBytes;
  for (std::size_t point = 0; point < values.size(); ++point)
    text += QByteArray::number(qulonglong(point)) + ';' + QByteArray::number(values[point]) + LineEndBytes;
  return text;
}

QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const TErrorMapLayout &layout,
                            const std::vector<TBiSS_bank> &banks) {
  return ErrorMapFileText(identity, ErrorMapValues(layout, banks));
}

QStringList ErrorMapFileLines(const QByteArray &content) { return LoadedFileLines(content); }

TErrorMapFileContent ParseErrorMapFile(const QStringList &lines, int pointCount,
                                       const std::function<void(int line)> &lineStarting) {
  TErrorMapFileContent file;
  std::map<qint64, TDataLine> points;
  for (int index = 0; index < lines.size(); ++index) {
    const int number = index + 1;
    const QString &line = lines[index];
    if (lineStarting) lineStarting(number);
    if (number == 1) {
      if (!line.startsWith(ErrorMapTitle)) {
        file.Errors = QStringLiteral("Can't find \"NivUX Error Map\" on Line 1!");
        return file;
      }
      file.Origin = FileOriginOf(line);
      continue;
    }
    if (number == 2) {
      if (!line.startsWith(ErrorMapColumns)) {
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

QString ErrorMapLoadQuestion(const TErrorMapLayout &layout, const QString &fileName,
                             const QString &originWarning) {
  const QString warning = originWarning.isEmpty() ? QString() : originWarning + QStringLiteral("\r\n\r\n");
  QList<int> banks;
  for (int index = 0; index < layout.Banks; ++index) banks << layout.bank(index);
  return warning + QStringLiteral(
                       "Write the %1 values of %2 to the error map of the encoder (%3) and save them?\r\n"
                       "The encoder's present error map will be overwritten!\r\nAre you sure?")
                       .arg(layout.points())
                       .arg(QDir::toNativeSeparators(fileName), BanksText(banks));
}
