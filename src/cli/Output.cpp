/*
 * Builds the two forms of each result and sends everything the program says. A TRecord collects a
 * kind, named values in the order they were added, and optional text lines; json() and plainText()
 * render it, and TOutput::print picks one of them by the json flag and writes it to the out
 * device. note, warn and fail write to the err device, and fail also puts an error record on out
 * when json is set. Every write goes through write(), which flushes file devices at once. print
 * and fail remember what they last showed.
 */
#include "cli/Output.h"

#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A value in JSON's own text; Qt writes whole documents only, so the value goes in an
// array whose brackets are taken off again.
QByteArray JsonText(const QJsonValue &value) {
  // Example: the string a becomes the document ["a"], and mid drops its first and last byte to
  // leave "a" with its quotes.
  const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// The text form of one value: booleans as yes or no, numbers and objects in JSON text, arrays as
// their items joined by ", " (nested arrays the same way), and null or undefined as "-".
QString PlainValue(const QJsonValue &value) {
  switch (value.type()) {
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double:
      return QString::fromUtf8(JsonText(value));
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Array: {
      QStringList items;
      for (const QJsonValue &item : value.toArray()) items << PlainValue(item);
      return items.join(QStringLiteral(", "));
    }
    case QJsonValue::Object:
      return QString::fromUtf8(JsonText(value));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      break;
  }
  return QStringLiteral("-");
}

}  // namespace

TRecord &TRecord::add(const QString &name, const QJsonValue &value) {
  Values_.append({name, value});
  return *this;
}

TRecord &TRecord::text(const QString &lines) {
  Text_ = lines;
  return *this;
}

// The line is put together by hand rather than through a QJsonObject, so the record key comes
// first and the values keep the order of add; a name added twice appears twice.
QByteArray TRecord::json() const {
  QByteArray line = "{\"record\":" + JsonText(Kind_);
  for (const auto &[name, value] : Values_) line += ',' + JsonText(name) + ':' + JsonText(value);
  return line + '}';
}

// Unlike json(), a name added twice keeps only its last value here, because a QVariantMap holds
// one value per key.
QVariantMap TRecord::values() const {
  QVariantMap values;
  for (const auto &[name, value] : Values_) values.insert(name, value.toVariant());
  return values;
}

// Text set with text() replaces the name: value lines entirely; a non-empty text gets a final line
// end if it lacks one, and an empty text prints nothing.
QString TRecord::plainText() const {
  if (Text_)
    return Text_->isEmpty() || Text_->endsWith(QLatin1Char('\n')) ? *Text_ : *Text_ + QLatin1Char('\n');
  QString lines;
  for (const auto &[name, value] : Values_) lines += name + QStringLiteral(": ") + PlainValue(value) + u'\n';
  return lines;
}

void TOutput::print(const TRecord &record) {
  write(Out_, Json_ ? record.json() + '\n' : record.plainText().toUtf8());
  LastResult_ = record;
}

void TOutput::note(const QString &text) {
  if (!Quiet_) warn(text);
}

void TOutput::warn(const QString &text) { write(Err_, text.toUtf8() + '\n'); }

// Trailing line ends are taken off so that exactly one closes the stderr message; the same trimmed
// text becomes the JSON record's message and the last failure.
TExit TOutput::fail(TExit status, const QString &message) {
  QString text = PlainText(message);
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  write(Err_, text.toUtf8() + '\n');
  if (Json_)
    write(Out_, TRecord(QStringLiteral("error"))
                        .add(QStringLiteral("status"), int(status))
                        .add(QStringLiteral("message"), text)
                        .json() +
                    '\n');
  LastFailure_ = text;
  return status;
}

void TOutput::write(QIODevice &device, const QByteArray &bytes) {
  device.write(bytes);
  // Lines reach a pipe as they are made, so a script can follow a long command.
  if (auto *file = qobject_cast<QFileDevice *>(&device)) file->flush();
}

QJsonValue JsonTexts(const QStringList &texts) { return QJsonArray::fromStringList(texts); }

QString PlainText(QString text) { return text.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
