// u380-sim: serves a simulated U380-4K interface with an encoder on a pseudo-terminal
// until SIGINT or SIGTERM.
#include "sim/CommandLine.h"

#include <pthread.h>
#include <csignal>
#include <cstdio>

int main(int argc, char **argv) {
  const sim::CommandLine line = sim::parse_command_line({argv + 1, argv + argc});
  if (line.help) {
    std::fputs(sim::command_line_help().c_str(), stdout);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "u380-sim: %s\n", line.error.c_str());
    return 2;
  }
  const sim::Options &settings = line.options;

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
