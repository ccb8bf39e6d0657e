// Creating and closing the CSV files of the bank tools, shared by the all-banks export
// and the user-memory save.

#include "app/Main.h"
#include "app/UserMessage.h"
#include "link/U380_BiSS_bidirectional.h"
#include "tools/BankFiles.h"

#include <QDir>
#include <QFile>

bool TMainForm::CreateBankFile(QFile &file, TBankFileKind kind) {
  const TEncoderIdentity identity{.Serial = EncoderSignature.KVT_Serial,
                                  .PartNumber = EncoderSignature.KVT_PartNumber,
                                  .SerialNumber = EncoderSignature.SerialNumber,
                                  .DeviceId = pnl0x78->text(),
                                  .ManufacturerId = pnl0x7E->text()};
  const QByteArray header = BankFileHeader(kind, identity);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(header) == header.size())
    return true;
  // A failed open or a short header write tells the user the native path and the reason.
  ShowUserMessage(this, QStringLiteral("Cannot create the file %1:\r\n%2")
                            .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
  return false;
}

// A flush failure is added to errors with CR LF, not shown; the file is closed either way.
void TMainForm::CloseBankFile(QFile &file, QString &errors) {
  if (!file.flush())
    errors += QStringLiteral("File write error: ") + file.errorString() + QStringLiteral("\r\n");
  file.close();
}
