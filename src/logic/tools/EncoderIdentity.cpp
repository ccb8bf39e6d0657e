#include "logic/tools/EncoderIdentity.h"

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
