#include "logic/tools/EncoderIdentity.h"

#include <QStringList>

QByteArray IdentityFieldText(const QString &text) {
  QByteArray field = text.toLatin1();
  for (char &c : field)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == ';') c = ' ';
  return field;
}

QByteArray IdentityFields(const TEncoderIdentity &identity) {
  return ";Serial: " + IdentityFieldText(identity.Serial) +
         ";Part: " + IdentityFieldText(identity.PartNumber) + ";Serial#: 0x" +
         QByteArray::number(identity.SerialNumber, 16).toUpper().rightJustified(8, '0') +
         ";DeviID: " + IdentityFieldText(identity.DeviceId) +
         ";ManufID: " + IdentityFieldText(identity.ManufacturerId);
}

namespace {

// Line 1's field that begins with name, without the name; empty when there is none.
QString HeaderField(const QString &line, const QString &name) {
  for (const QString &field : line.split(QChar(';')))
    if (field.startsWith(name)) return field.mid(name.size()).trimmed();
  return {};
}

}  // namespace

TFileOrigin FileOriginOf(const QString &line1) {
  return {HeaderField(line1, QStringLiteral("Serial: ")), HeaderField(line1, QStringLiteral("Part: "))};
}

QString OtherEncoderWarning(const TFileOrigin &file, const TEncoderIdentity &connected) {
  const QString serial = QString::fromLatin1(IdentityFieldText(connected.Serial)).trimmed();
  const QString part = QString::fromLatin1(IdentityFieldText(connected.PartNumber)).trimmed();
  // A field the file does not name never counts as a difference.
  const bool otherSerial = !file.Serial.isEmpty() && file.Serial != serial;
  const bool otherPart = !file.PartNumber.isEmpty() && file.PartNumber != part;
  if (!otherSerial && !otherPart) return {};
  return QStringLiteral(
             "The file was saved from another encoder:\r\n"
             "file: part %1, serial %2\r\n"
             "connected: part %3, serial %4")
      .arg(file.PartNumber, file.Serial, part, serial);
}
