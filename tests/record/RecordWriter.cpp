// A writer of the production record for the record's tests, a front end as small as
// one can be: it records COUNT operations of its own through the recorder, each
// started and completed, and prints every text a user would be told.
//
//   record_writer LOCATION TAG COUNT [--require-record] [--hold]
//
// Each record names the writer (TAG) and its number in the parameters, so a test can
// tell a lost record from a duplicate. --hold stops after the first start (and prints
// "started <record id>") until the process is killed. Exit status 0 when every
// operation ran, 5 when one was not started because the record could not be written
// in production mode, 2 for a usage mistake.

#include "record/Recorder.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace {

void Print(const QString &line) {
  std::fputs(qPrintable(line + u'\n'), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  bool countOk = false;
  const int count = arguments.value(2).toInt(&countOk);
  if (arguments.size() < 3 || !countOk) {
    std::fputs("usage: record_writer LOCATION TAG COUNT [--require-record] [--hold]\n", stderr);
    return 2;
  }
  const TRecordLocationParse location = ParseRecordLocation(arguments[0]);
  if (!location.Error.isEmpty()) {
    Print(location.Error);
    return 2;
  }
  const QString tag = arguments[1];
  TRecorder recorder(location.Location, arguments.contains(QLatin1String("--require-record")));

  for (int n = 0; n < count; ++n) {
    TRecordBegin begin = recorder.Begin(
        {.Operation = TRecordOperation::UserMemoryWrite,
         .Encoder = {.Family = FamilyNivUX,
                     .PartNumber = QStringLiteral("QD049-R06-MT12-ST19"),
                     .Serial = QStringLiteral("W") + tag,
                     .Firmware = QStringLiteral("2.5.8.9570")},
         .Interface = {.Port = QStringLiteral("/dev/ttyACM0"), .Version = QStringLiteral("U380-4K")},
         .Parameters = {{QStringLiteral("writer"), tag}, {QStringLiteral("n"), n}}});
    if (!begin.Tell.isEmpty()) Print(QStringLiteral("told: ") + begin.Tell);
    if (!begin.Record) return 5;
    if (arguments.contains(QLatin1String("--hold"))) {
      Print(QStringLiteral("started ") + begin.Record->RecordId());
      for (;;) QThread::sleep(60);
    }
    const QString told =
        begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("Written."), {{QStringLiteral("n"), n}});
    if (!told.isEmpty()) Print(QStringLiteral("told: ") + told);
  }
  return 0;
}
