// The "User mem" page's single byte: read it, or write it, save user memory and read
// it back. The encoder-side steps are ReadUserByte and WriteUserByte.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/WriteFailure.h"
#include "operations/tools/UserMemoryOperations.h"
#include "window/Main.h"
#include "window/record/RecordScope.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

// Reads and writes one user-memory byte chosen by the page's bank and address spin boxes, after
// checking that the bank lies in the named user bank range. WritableUserBanks also asks
// UserBanksRefusal whether the banks may be written; when they may not, it shows the refusal and
// returns nullopt. A write runs inside an operation scope and a production record, and the button
// is disabled while WriteUserByte runs. When WriteUserByte hands back a read-back byte, the verify
// label and the record's outcome follow from comparing it with the value written.
std::optional<TUserBanks> TMainForm::WritableUserBanks() {
  const std::optional<TUserBanks> banks = NamedUserBanks(UserBankStart, UserBankEnd);
  if (!banks) return std::nullopt;
  const QString refusal = UserBanksRefusal(*banks, {.CommonChecksumOk = EdsCommonChecksumOk,
                                                    .CommonBank = EncoderSignature.EDS_Common_bank_num,
                                                    .ProfileBank = EdsProfileBank});
  // An empty refusal text means the banks may be written; any other text is shown to the user and
  // the caller gets nullopt.
  if (refusal.isEmpty()) return banks;
  ShowUserMessage(this, refusal);
  return std::nullopt;
}

void TMainForm::btnUserMemReadClick() {
  // A click while the page is hidden or another operation runs does nothing at all, not even a
  // message.
  if (!IsPageShown(TabUserMem) || OperationRunning()) return;
  const std::optional<TUserBanks> banks = NamedUserBanks(UserBankStart, UserBankEnd);
  const int bank = seUserMemBankSel->value();
  // A bank outside the named range is ignored silently, before the encoder is touched.
  if (!banks || !banks->contains(bank)) return;
  quint8 value = 0;
  // On a failed read the value box keeps the value it had.
  if (!ReadUserByte(quint8(bank), quint8(seUserMemAddr->value()), value)) return ReportCommError();
  seUserMemValue->setValue(value);
  ReportCommOk();
}

void TMainForm::btnUserMemWriteClick() {
  const TOperationScope scope(*this);
  if (!scope.started()) return;
  ReadConfiguration();
  WarnIfWriteProtected();
  // Reset before any early return, so a result from an earlier write is never left showing.
  lblUserMemVerifyStatus->setText(QStringLiteral("Verify ???"));

  const int bank = seUserMemBankSel->value();
  const std::optional<TUserBanks> named = NamedUserBanks(UserBankStart, UserBankEnd);
  // The range check returns silently, while WritableUserBanks shows its refusal; both must pass
  // before anything is written.
  if (!named || !named->contains(bank) || !WritableUserBanks()) return;
  const quint8 value = quint8(seUserMemValue->value());
  const int address = seUserMemAddr->value();
  TRecordScope record(*this, TRecordOperation::UserMemoryWrite,
                      {{QStringLiteral("bank"), bank},
                       {QStringLiteral("address"), address},
                       {QStringLiteral("value"), int(value)}});
  if (!record.started()) return;
  btnUserMemWrite->setEnabled(false);
  // Repainted at once so the disabled button shows before the blocking write.
  btnUserMemWrite->repaint();
  std::optional<quint8> readBack;
  const bool written =
      WriteUserByte(quint8(bank), quint8(address), value, cbUserMemWriteVerify->isChecked(), readBack);
  btnUserMemWrite->setEnabled(true);
  if (!written) {
    ReportCommError();
    const QString place = QStringLiteral("bank %1, address %2").arg(bank).arg(address);
    return ShowUserMessage(
        this, WriteFailureText({.Operation = QStringLiteral("Writing user memory"),
                                .Reason = CommErrorText,
                                .Written = {},
                                .NotWritten = {place + QStringLiteral(" (not confirmed)")},
                                .Left = TEncoderLeft::SaveUnconfirmed,
                                .SavedData = {},
                                .Unconfirmed = QStringLiteral("the byte may not have been written")}));
  }
  ReportCommOk();
  if (!readBack) return record.Complete(TRecordOutcome::Done, lblStatus->text());
  const bool verified = *readBack == value;
  lblUserMemVerifyStatus->setText(verified ? QStringLiteral("Verify OK") : QStringLiteral("Verify FAIL"));
  // The read-back byte is recorded under the same "value" key that held the written byte when the
  // record started.
  record.Complete(verified ? TRecordOutcome::Done : TRecordOutcome::Failed, lblUserMemVerifyStatus->text(),
                  {{QStringLiteral("value"), int(*readBack)}});
}
