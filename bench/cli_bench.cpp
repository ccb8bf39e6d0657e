// lumivatra-cli as a production line runs it, each run a process from its start to its
// exit:
//  1. `lumivatra-cli --simulate identify`: the whole program with its own simulator;
//  2. `lumivatra-cli --port PATH export-banks FILE` against the simulator in a child
//     process, beside the floor: a minimal POSIX client, started as a process too, that
//     makes the same exchanges (the program's connection and identification as its
//     exchange log shows them, then the export's select, read back and read of 129
//     passes) and writes the same lines.
//
//   cli_bench [runs]     (default 10 per measurement)

#include "FloorClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr double GoalIdentifySeconds = 0.5;
constexpr double GoalExportRatio = 1.3;
constexpr int ExportPasses = 129;

// Runs the program to its end; the wall time in milliseconds, or -1 when it failed.
double RunProgram(const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
  argv.push_back(nullptr);
  const double start = Seconds(CLOCK_MONOTONIC);
  // Its results are not the benchmark's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const double elapsed = (Seconds(CLOCK_MONOTONIC) - start) * 1e3;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

// Runs body in a forked process to its end, as a program would; the wall time in ms.
double RunForked(const std::function<bool()> &body) {
  const double start = Seconds(CLOCK_MONOTONIC);
  const pid_t child = fork();
  if (child == 0) _exit(body() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  const double elapsed = (Seconds(CLOCK_MONOTONIC) - start) * 1e3;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

struct TFigures {
  double Best = 0;
  double Median = 0;
  double Worst = 0;
};

// Best, median and worst of the times; a failed run (below 0) ends the benchmark.
TFigures Figures(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  if (times.front() < 0) {
    std::fprintf(stderr, "a run failed\n");
    std::exit(1);
  }
  return {times.front(), times[times.size() / 2], times.back()};
}

TFigures Measure(int runs, const std::function<double()> &run) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(run());
  return Figures(times);
}

// The commands of an exchange log ("TX:..." lines, escapes undone).
std::vector<std::string> CommandsOf(const QString &logFile) {
  QFile file(logFile);
  std::vector<std::string> commands;
  if (!file.open(QIODevice::ReadOnly)) return commands;
  while (!file.atEnd()) {
    QByteArray line = file.readLine().trimmed();
    if (!line.startsWith("TX:")) continue;
    line = line.mid(3).replace("\\r", "\r").replace("\\n", "\n").replace("\\\\", "\\");
    commands.push_back(line.toStdString());
  }
  return commands;
}

int HexDigit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
int HexByte(const char *text) { return HexDigit(text[0]) * 16 + HexDigit(text[1]); }

// The floor's run: the connection's commands as the program sent them, then, with a
// file name, the export's passes, its lines written through stdio.
bool FloorRun(const std::string &port, const std::vector<std::string> &connection, const char *fileName) {
  TFloorClient client(port);
  if (!client.valid()) return false;
  for (const std::string &command : connection)
    if (client.exchange(command.c_str(), command.size()) <= 0) return false;
  if (fileName == nullptr) return true;
  FILE *file = std::fopen(fileName, "wb");
  if (file == nullptr) return false;
  bool ok = true;
  for (int pass = -1; pass < ExportPasses - 1 && ok; ++pass) {
    const int bank = pass < 0 ? 0 : pass;
    const int base = pass < 0 ? 64 : 0;
    char command[16];
    const int selectLength = std::snprintf(command, sizeof command, "Ws%03d:064", bank);
    ok = client.exchange(command, size_t(selectLength)) > 0 && client.exchange("R01:064", 7) == 8 &&
         HexByte(client.reply() + 5) == bank;
    const int readLength = std::snprintf(command, sizeof command, "R64:%03d", base);
    ok = ok && client.exchange(command, size_t(readLength)) == 134;
    if (!ok) break;
    char lines[64 * 16];
    int used = 0;
    for (int index = 0; index < 64; ++index)
      used += std::snprintf(lines + used, sizeof lines - size_t(used), "%d;%d;%d\r\n", bank, base + index,
                            HexByte(client.reply() + 5 + 2 * index));
    ok = std::fwrite(lines, 1, size_t(used), file) == size_t(used);
  }
  return std::fclose(file) == 0 && ok;
}

QByteArray DataLines(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  file.readLine();
  file.readLine();
  return file.readAll();
}

void Print(const char *what, const TFigures &figures) {
  std::printf("%-44s %9.1f %9.1f %9.1f\n", what, figures.Best, figures.Median, figures.Worst);
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::string program = QCoreApplication::applicationDirPath().toStdString() + "/../src/lumivatra-cli";
  QTemporaryDir folder;
  const QString logFile = folder.filePath(QStringLiteral("exchanges.log"));

  // The connection's exchanges are what identify sends, as a simulator that logs them
  // sees them; the measurements run against one that does not log.
  pid_t simulator = -1;
  std::string port =
      StartSimulator(sim::Options{.profile = "nivux", .logPath = logFile.toStdString()}, simulator);
  if (port.empty() || RunProgram({program, "--quiet", "--port", port, "identify"}) < 0) {
    std::fprintf(stderr, "%s identify failed\n", program.c_str());
    return 1;
  }
  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  const std::vector<std::string> connection = CommandsOf(logFile);

  port =
      StartSimulator(sim::Options{.profile = "nivux", .variant = sim::Variant{.lastBank = 127}}, simulator);
  PinToCpu(0);
  if (port.empty()) {
    std::fprintf(stderr, "the simulator did not start\n");
    return 1;
  }
  const std::string programFile = folder.filePath(QStringLiteral("program.csv")).toStdString();
  const std::string floorFile = folder.filePath(QStringLiteral("floor.csv")).toStdString();
  const auto programExport = [&] {
    return RunProgram({program, "--quiet", "--port", port, "export-banks", programFile});
  };
  const auto floorExport = [&] {
    return RunForked([&] { return FloorRun(port, connection, floorFile.c_str()); });
  };
  QFile floorLines(QString::fromStdString(floorFile));
  if (programExport() < 0 || floorExport() < 0 || !floorLines.open(QIODevice::ReadOnly) ||
      DataLines(QString::fromStdString(programFile)) != floorLines.readAll()) {
    std::fprintf(stderr, "the two exports differ\n");
    return 1;
  }

  std::printf("lumivatra-cli, each run a process from start to exit; %d runs each\n", runs);
  std::printf("%-44s %9s %9s %9s\n", "", "best ms", "median", "worst");
  const TFigures identify = Measure(runs, [&] {
    return RunProgram({program, "--quiet", "--simulate", "identify"});
  });
  Print("--simulate identify", identify);
  // Interleaved, so that a neighbour's load hits program and floor alike.
  const auto compare = [runs](const std::function<double()> &program, const std::function<double()> &floor) {
    std::vector<double> programTimes, floorTimes;
    for (int i = 0; i < runs; ++i) {
      programTimes.push_back(program());
      floorTimes.push_back(floor());
    }
    return std::pair(Figures(programTimes), Figures(floorTimes));
  };
  const auto [connectProgram, connectFloor] = compare(
      [&] {
        return RunProgram({program, "--quiet", "--port", port, "identify"});
      },
      [&] { return RunForked([&] { return FloorRun(port, connection, nullptr); }); });
  Print("--port PATH identify", connectProgram);
  Print("floor: the connection's exchanges", connectFloor);
  const auto [exportFigures, floorFigures] = compare(programExport, floorExport);
  Print("--port PATH export-banks FILE", exportFigures);
  Print("floor: same exchanges and lines", floorFigures);
  std::printf("%zu connection exchanges, then %d export passes of 3\n", connection.size(), ExportPasses);
  std::printf("export ratio (median): %.2fx   goal: <= %.2fx\n", exportFigures.Median / floorFigures.Median,
              GoalExportRatio);
  std::printf("identify (median): %.3f s   goal: < %.1f s\n", identify.Median / 1e3, GoalIdentifySeconds);

  kill(simulator, SIGTERM);
  waitpid(simulator, nullptr, 0);
  return 0;
}
