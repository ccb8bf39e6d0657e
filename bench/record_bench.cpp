// What the production record adds to one operation: the record's start before the
// first write and its completion afterwards, on an SQLite file (in the folder given,
// by default a temporary one beside the user's other files), timed over many
// operations once the file exists. The goal is under 2 ms an operation.
//
//   record_bench [operations] [folder]

#include "record/Recorder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  const int operations = argc > 1 ? std::max(10, std::atoi(argv[1])) : 500;
  QTemporaryDir temporary(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/record-bench-XXXXXX")
                                   : QDir::homePath() + QStringLiteral("/.record-bench-XXXXXX"));
  if (!temporary.isValid()) {
    std::fprintf(stderr, "no folder for the record: %s\n", qPrintable(temporary.errorString()));
    return 1;
  }
  const TRecordLocation location =
      ParseRecordLocation(temporary.filePath(QStringLiteral("record.sqlite"))).Location;
  TRecorder recorder(location, true);
  const TRecordStart start{.Operation = TRecordOperation::ConfigurationWrite,
                           .Encoder = {.Family = FamilyNivUX,
                                       .PartNumber = QStringLiteral("QD049-R06-MT12-ST19"),
                                       .Serial = QStringLiteral("7K3M2Q"),
                                       .BissSerial = 0x0123ABCD,
                                       .ExtendedSerial = QString(),
                                       .Firmware = QStringLiteral("2.5.8.9570")},
                           .Interface = {.Port = QStringLiteral("/dev/ttyACM0"),
                                         .Version = QStringLiteral("U380-4K BiSS C master V1.14")},
                           .Parameters = {{QStringLiteral("offset"), 1234567}, {QStringLiteral("filter"), 3}},
                           .Before = {{QStringLiteral("offset"), 7654321}}};

  // The first operation opens the file and creates the schema: timed on its own.
  QElapsedTimer clock;
  clock.start();
  TRecordBegin first = recorder.Begin(start);
  if (!first.Record || !first.Record->Recorded()) {
    std::fprintf(stderr, "the record cannot be written: %s\n", qPrintable(first.Tell));
    return 1;
  }
  first.Record->Complete(TRecordOutcome::Done, QStringLiteral("Comm OK"));
  const double firstMs = clock.nsecsElapsed() / 1e6;

  std::vector<double> timesMs;
  timesMs.reserve(operations);
  for (int i = 0; i < operations; ++i) {
    clock.restart();
    TRecordBegin begin = recorder.Begin(start);
    const QString told = begin.Record->Complete(TRecordOutcome::Done, QStringLiteral("Comm OK"),
                                                {{QStringLiteral("offset"), i}});
    timesMs.push_back(clock.nsecsElapsed() / 1e6);
    if (!begin.Record->Recorded() || !told.isEmpty()) {
      std::fprintf(stderr, "operation %d was not recorded\n", i);
      return 1;
    }
  }
  std::sort(timesMs.begin(), timesMs.end());
  double sum = 0;
  for (const double ms : timesMs) sum += ms;
  const auto at = [&](double share) {
    return timesMs[std::min(timesMs.size() - 1, size_t(share * timesMs.size()))];
  };
  std::printf("Production record on SQLite (%s)\n", qPrintable(location.Text()));
  std::printf("  first operation, opening and creating the record: %.2f ms\n", firstMs);
  std::printf(
      "  per operation (start + completion), %d operations: mean %.3f ms, median %.3f ms, "
      "95th percentile %.3f ms, max %.3f ms (goal: under 2 ms)\n",
      operations, sum / operations, at(0.5), at(0.95), timesMs.back());
  return 0;
}
