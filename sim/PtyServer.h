#pragma once

#include "sim/ExchangeLog.h"
#include "sim/Faults.h"
#include "sim/Model.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

struct Options {
  std::string profile = "nivux";
  std::uint64_t seed = 1;
  double shaftRpm = 0.0;   // 0: the shaft stands still
  std::string linkPath{};  // when set, a symlink to the pty is kept here (also across replug)
  Faults faults{};
  double positionNoise = 0.0;                         // standard deviation of the singleturn value, in counts
  std::string logPath{};                              // when set, the exchange log is written to this file
  Variant variant{};                                  // firmware, part number, last bank, single-turn
  unsigned bootDelayMs = Model::kDefaultBootDelayMs;  // silence after the supply comes on
  SelfCalibrationSettings selfCalibration{};          // duration, outcome, measured mounting
  double sensorTilt = 0.0;                            // read-head tilt in the debug view
};

// Serves a Model on a pseudo-terminal from its own thread, the way the U380-4K serves
// its USB virtual serial port: a client opens portPath() (any baud rate, 8N1) and
// exchanges commands and replies.
class PtyServer {
 public:
  explicit PtyServer(Options options);
  ~PtyServer();
  PtyServer(const PtyServer &) = delete;
  PtyServer &operator=(const PtyServer &) = delete;

  bool start(std::string *error = nullptr);
  void stop();
  std::string portPath() const;  // linkPath when given, else the pty's slave path
  std::string ptyPath() const;   // the pty's slave path itself
  // The port vanishes: the pty is closed and the client's next write or read fails.
  void unplug();
  // A new pty takes the old one's place (the symlink follows).
  bool replug();
  bool plugged() const;
  // Runs fn under the server's lock; the model is never used by two threads at once.
  void withModel(const std::function<void(Model &)> &fn);
  std::size_t exchanges() const { return exchanges_.load(); }
  // The newest lines of the exchange log (see ExchangeLog), oldest first.
  std::vector<std::string> exchangeLog() const;
  void clearExchangeLog();

 private:
  struct Pending {
    double due;  // steady-clock seconds
    std::string bytes;
  };

  bool openPty(std::string *error);
  void closePty();
  void run();
  void serveInput();
  void queueReply(std::string reply);
  void flushDue();
  int pollTimeoutMs() const;
  void wake() const;

  Options options_;
  mutable std::mutex mutex_;  // guards model_, the descriptors and the output queue
  std::unique_ptr<Model> model_;
  std::string modelError_;  // why the model could not be built
  ExchangeLog log_;
  CommandParser parser_;
  std::vector<Command> commands_;
  std::vector<Pending> output_;
  std::string readBuffer_;

  int master_ = -1;
  int slaveKeeper_ = -1;  // keeps the master from seeing a hang-up while no client is open
  std::string slavePath_;
  unsigned generation_ = 0;  // bumped whenever the pty changes under the poll
  // unplug() hands the closing to the serving thread: a descriptor that thread is
  // polling would be released only when its poll returns, so the client could still
  // write after unplug() returned.
  bool closeRequested_ = false;
  std::condition_variable closed_;
  int wakeFd_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<std::size_t> exchanges_{0};
};

std::vector<std::string> profileNames();

}  // namespace sim
