// The "User mem" page's destructive test: random bytes and then zeros into every user
// bank, saved, the encoder restarted and every bank read back. The encoder-side steps
// are TestUserMemory; the window stays alive while it runs.

#include "link/U380_BiSS_bidirectional.h"
#include "operations/config/ConfigurationOperations.h"
#include "operations/tools/UserMemoryOperations.h"
#include "window/Main.h"
#include "window/shell/OperationScope.h"
#include "window/shell/UserMessage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>

void TMainForm::btnTestUserMemClick() {
  const std::optional<TUserBanks> banks = WritableUserBanks();
  if (!banks) return;
  const TOperationScope scope(*this);
  if (!scope.started() || !AskUser(this, UserMemoryTestQuestion(*banks))) return;
  std::optional<TOperationRecord> record =
      StartRecord(TRecordOperation::UserMemoryTest,
                  {{QStringLiteral("first_bank"), banks->First}, {QStringLiteral("last_bank"), banks->Last}});
  if (!record) return;

  btnTestUserMem->setEnabled(false);
  pbTestUserMem->setRange(0, banks->count() * 4);
  pbTestUserMem->setValue(0);
  lblUserMemTestResult->setText(QStringLiteral("Test in progress..."));
  const TBusyCursor busy;
  QRandomGenerator random(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
  // A window closed while the test runs ends it; one never shown (no display) cannot be.
  const bool shown = isVisible();
  const TUserTestOutcome outcome = TestUserMemory(
      *banks, [&random] { return quint8(random.bounded(255)); }, RestartSteps().Supply,
      [this, shown](const TUserTestProgress &progress) {
        pbTestUserMem->setValue(progress.Done);
        lblUserMemTestResult->setText(UserMemoryTestText(progress));
        QCoreApplication::processEvents();
        return !QCoreApplication::closingDown() && (!shown || isVisible());
      });
  btnTestUserMem->setEnabled(true);

  switch (outcome) {
    case TUserTestOutcome::Passed:
      lblUserMemTestResult->setText(QStringLiteral("Verify OK."));
      ReportCommOk();
      return CompleteRecord(*record, TRecordOutcome::Done, lblUserMemTestResult->text());
    case TUserTestOutcome::Failed:
      ReportCommError();
      lblUserMemTestResult->setText(QStringLiteral("Error\r\n") + CommErrorText);
      return CompleteRecord(*record, TRecordOutcome::Failed, lblUserMemTestResult->text());
    case TUserTestOutcome::Stopped:
      return CompleteRecord(*record, TRecordOutcome::Cancelled, lblUserMemTestResult->text());
  }
}
