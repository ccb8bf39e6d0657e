// read-bank and export-banks: the "BiSS Banks" page's read and its all-banks file.

#include "cli/CommandSupport.h"
#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/EncoderData.h"
#include "operations/tools/BankOperations.h"

#include <QBuffer>
#include <QJsonArray>

// The bank number is read with toInt from the first argument, so text that is not a number gives
// 0. A refusal reports the bank that was selected instead.
TExit RunReadBank(TCommandRun &run) {
  const int bank = run.Call.Arguments[0].toInt();
  TBiSS_bank bytes{};
  quint8 selected = 0;
  switch (ReadBankChecked(quint8(bank), bytes, selected)) {
    case TBankReadOutcome::Failed:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("Bank %1 could not be read: %2").arg(bank).arg(CommErrorText));
    case TBankReadOutcome::Refused:
      return run.Out.fail(TExit::Failed,
                          QStringLiteral("Bank %1 not available (selected: %2)").arg(bank).arg(selected));
    case TBankReadOutcome::Read:
      break;
  }
  QJsonArray values;
  QString lines;
  // One line per register: the address in hex, the value in hex, then the value in decimal
  // right-aligned to three characters.
  for (int address = 0; address < int(bytes.size()); ++address) {
    values.append(bytes[address]);
    lines += QStringLiteral("%1  %2  %3\n")
                 .arg(RegisterHexText(quint8(address)), RegisterHexText(bytes[address]))
                 .arg(bytes[address], 3);
  }
  run.Out.print(TRecord(QStringLiteral("bank"))
                    .add(QStringLiteral("bank"), bank)
                    .add(QStringLiteral("registers"), values)
                    .text(lines));
  return TExit::Done;
}

// Reads every bank into memory first. The file is written only when reading was neither stopped
// nor failed, so no partial file is left behind.
TExit RunExportBanks(TCommandRun &run) {
  QBuffer lines;
  lines.open(QIODevice::WriteOnly);
  const TBankExport result = ExportAllBanks(lines, [&run](int bank) {
    // Progress is shown as bank + 1 out of ExportedBankCount.
    run.Progress.show(QStringLiteral("Reading bank %1").arg(bank), bank + 1, ExportedBankCount);
  });
  run.Progress.finish();
  if (TProgress::StopRequested())
    return run.Out.fail(TExit::Failed, QStringLiteral("Stopped; no file was written."));
  if (!result.Errors.isEmpty())
    return run.Out.fail(TExit::Failed,
                        QStringLiteral("Errors were encountered during reading banks; the file "
                                       "was not written:\n") +
                            result.Errors);
  const QString fileName = run.Call.Arguments[0];
  // The header with the encoder's identity goes before the bank lines.
  const QByteArray data = BankFileHeader(TBankFileKind::AllBanks, run.encoder().Identity()) + lines.data();
  // WriteWholeFile reports its own failure, and its status is passed on as is.
  if (const TExit written = WriteWholeFile(run, fileName, data); written != TExit::Done) return written;
  run.Out.print(TRecord(QStringLiteral("file"))
                    .add(QStringLiteral("file"), fileName)
                    .add(QStringLiteral("bytes"), double(data.size()))
                    .text(QStringLiteral("Saved %1").arg(fileName)));
  return TExit::Done;
}
