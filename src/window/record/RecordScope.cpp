#include "window/record/RecordScope.h"

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/UserMessage.h"

TRecordScope::TRecordScope(TMainForm &form, TRecordOperation operation, const QVariantMap &parameters)
    : Form(form), Record(form.StartRecord(operation, parameters)), MessagesBefore(UserMessagesShown()) {}

TRecordScope::~TRecordScope() {
  if (Completed || !Record) return;
  const QString message = UserMessagesShown() != MessagesBefore ? LastUserMessage() : CommErrorText;
  Form.CompleteRecord(*Record, TRecordOutcome::Failed, message);
}

void TRecordScope::AddBefore(const QVariantMap &values) {
  if (Record) Record->AddBefore(values);
}

void TRecordScope::Complete(TRecordOutcome outcome, const QString &message, const QVariantMap &after) {
  if (Completed || !Record) return;
  Completed = true;
  Form.CompleteRecord(*Record, outcome, message, after);
}

QVariantMap RecordedConfiguration(const TConfigValues &values) {
  QVariantMap recorded;
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (const std::optional<quint64> &value = values[field])
      recorded.insert(ConfigFieldCaption(TConfigField(field)), qulonglong(*value));
  return recorded;
}
