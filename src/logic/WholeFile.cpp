#include "logic/WholeFile.h"

#include <QSaveFile>

bool WriteFileWhole(const QString &fileName, const QByteArray &data, QString *error) {
  QSaveFile file(fileName);
  if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit()) return true;
  *error = file.errorString();
  return false;
}
