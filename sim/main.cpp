// u380-sim: serves a simulated U380-4K interface with an encoder on a pseudo-terminal
// until SIGINT or SIGTERM.
#include "sim/PtyServer.h"

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace {

struct Option {
  const char *argument;  // nullptr for a switch
  const char *help;
  std::function<void(sim::Options &, const char *)> apply;
};

double number(const char *text) { return std::strtod(text, nullptr); }
unsigned count(const char *text) { return static_cast<unsigned>(std::strtoul(text, nullptr, 10)); }

const std::map<std::string, Option> &options() {
  static const std::map<std::string, Option> table = {
      {"--profile",
       {"NAME", "encoder kind (default nivux)", [](sim::Options &o, const char *v) { o.profile = v; }}},
      {"--seed",
       {"N", "seed of noise and injected faults (default 1)",
        [](sim::Options &o, const char *v) { o.seed = std::strtoull(v, nullptr, 10); }}},
      {"--rpm",
       {"X", "shaft speed in revolutions per minute (default 0)",
        [](sim::Options &o, const char *v) { o.shaftRpm = number(v); }}},
      {"--noise",
       {"COUNTS", "standard deviation of the singleturn value",
        [](sim::Options &o, const char *v) { o.positionNoise = number(v); }}},
      {"--log",
       {"FILE", "write the exchange log (one line per command and reply) to FILE",
        [](sim::Options &o, const char *v) { o.logPath = v; }}},
      {"--link",
       {"PATH", "keep a symlink to the port here, also across replug",
        [](sim::Options &o, const char *v) { o.linkPath = v; }}},
      {"--drop-every",
       {"N", "never send every Nth reply",
        [](sim::Options &o, const char *v) { o.faults.dropEveryNth = count(v); }}},
      {"--drop-chance",
       {"P", "never send a reply with probability P",
        [](sim::Options &o, const char *v) { o.faults.dropProbability = number(v); }}},
      {"--garbage-chance",
       {"P", "replace a reply by random characters with probability P",
        [](sim::Options &o, const char *v) { o.faults.garbageProbability = number(v); }}},
      {"--delay",
       {"MS", "send each reply MS milliseconds late",
        [](sim::Options &o, const char *v) { o.faults.replyDelayMs = count(v); }}},
      {"--pieces",
       {"N", "send each reply in N pieces",
        [](sim::Options &o, const char *v) { o.faults.replyPieces = count(v); }}},
      {"--unplug-after",
       {"N", "the port vanishes after N exchanges",
        [](sim::Options &o, const char *v) { o.faults.unplugAfterExchanges = count(v); }}},
      {"--crc-every",
       {"N", "every Nth position frame has a wrong CRC",
        [](sim::Options &o, const char *v) { o.faults.crcErrorEveryNth = count(v); }}},
      {"--crc-chance",
       {"P", "a position frame has a wrong CRC with probability P",
        [](sim::Options &o, const char *v) { o.faults.crcErrorProbability = number(v); }}},
      {"--absent",
       {nullptr, "no encoder answers on the BiSS line",
        [](sim::Options &o, const char *) { o.faults.encoderAbsent = true; }}},
      {"--error-bit",
       {nullptr, "error bit of every frame active",
        [](sim::Options &o, const char *) { o.faults.frameError = true; }}},
      {"--warning-bit",
       {nullptr, "warning bit of every frame active",
        [](sim::Options &o, const char *) { o.faults.frameWarning = true; }}},
      {"--old-version",
       {nullptr, "report the old interface firmware 0.02",
        [](sim::Options &o, const char *) { o.faults.oldInterfaceVersion = true; }}},
      {"--bad-id-checksum",
       {nullptr, "wrong checksum of the bank-2 identification block",
        [](sim::Options &o, const char *) { o.faults.badIdentityChecksum = true; }}},
  };
  return table;
}

void print_help() {
  std::printf(
      "Usage: u380-sim [OPTIONS]\n"
      "Serves a simulated U380-4K USB-to-BiSS interface with an encoder on a\n"
      "pseudo-terminal and prints its path; runs until interrupted.\n\nOptions:\n");
  for (const auto &[name, option] : options()) {
    const std::string left = name + (option.argument ? std::string(" ") + option.argument : "");
    std::printf("  %-22s %s\n", left.c_str(), option.help);
  }
  std::printf("  %-22s %s\n\nProfiles:", "--help", "this text");
  for (const std::string &name : sim::profileNames()) std::printf(" %s", name.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char **argv) {
  sim::Options settings;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") {
      print_help();
      return 0;
    }
    const auto found = options().find(name);
    if (found == options().end()) {
      std::fprintf(stderr, "u380-sim: unknown option %s (see --help)\n", name.c_str());
      return 2;
    }
    const char *value = nullptr;
    if (found->second.argument != nullptr) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "u380-sim: %s needs %s\n", name.c_str(), found->second.argument);
        return 2;
      }
      value = argv[++i];
    }
    found->second.apply(settings, value);
  }

  // The serving thread inherits the blocked signals, so they reach only the sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  sim::PtyServer server(settings);
  std::string error;
  if (!server.start(&error)) {
    std::fprintf(stderr, "u380-sim: %s\n", error.c_str());
    return 1;
  }
  std::printf("u380-sim: profile %s on %s", settings.profile.c_str(), server.ptyPath().c_str());
  if (!settings.linkPath.empty()) std::printf(" (link %s)", settings.linkPath.c_str());
  std::printf("\n");
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.stop();
  std::printf("u380-sim: stopped after %zu exchanges\n", server.exchanges());
  return 0;
}
