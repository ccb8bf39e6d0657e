/*
 * Serves a Model over a pseudo-terminal from a background thread. start() opens the pty and an
 * eventfd, then launches run(), which polls both. It parses bytes from the master into commands,
 * asks the model for replies and queues them in output_ for flushDue() to write. The model,
 * descriptors, parser and queue are used only under mutex_. Other threads that swap the pty bump
 * generation_ and call wake(), so run() drops a poll result that belongs to an old descriptor. The
 * model's faults can delay replies, split them into pieces, or drop the port after a number of
 * exchanges.
 */
#include "sim/PtyServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

constexpr double kPieceGapSeconds = 0.002;  // long enough for the pieces to arrive apart

// Monotonic seconds for due times. In output_, a due of 0.0 is reserved to mean "send at the next
// flush".
double steady_now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads errno, so it must run before any call that could change it; openPty's fail lambda calls it
// before closePty().
std::string errno_text(const char *what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// Building the model throws std::invalid_argument for a variant the profile cannot take. Catching
// it keeps the constructor from throwing, and start() then returns the message.
PtyServer::PtyServer(Options options) : options_(std::move(options)) {
  try {
    model_ = std::make_unique<Model>(options_.profile, options_.seed, options_.faults, options_.variant);
    model_->setShaftRpm(options_.shaftRpm);
    model_->setPositionNoise(options_.positionNoise);
    model_->setBootDelayMs(options_.bootDelayMs);
    model_->setSelfCalibration(options_.selfCalibration);
    model_->setSensorTilt(options_.sensorTilt);
  } catch (const std::invalid_argument &error) {
    modelError_ = error.what();  // start() reports it
  }
}

PtyServer::~PtyServer() { stop(); }

// Order matters: log file, eventfd, then pty. running_ is set before the thread starts so run()'s
// loop does not exit at once. Returns true without change when already running.
bool PtyServer::start(std::string *error) {
  if (running_) return true;
  if (!model_) {
    if (error) *error = modelError_;
    return false;
  }
  if (!options_.logPath.empty() && !log_.openFile(options_.logPath, error)) return false;
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    if (error) *error = errno_text("eventfd");
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    if (!openPty(error)) {
      ::close(wakeFd_);
      wakeFd_ = -1;
      return false;
    }
  }
  running_ = true;
  thread_ = std::thread(&PtyServer::run, this);
  return true;
}

void PtyServer::stop() {
  // exchange() lets only one caller join the thread. wake() breaks the poll so run() sees running_
  // false.
  if (running_.exchange(false)) {
    wake();
    thread_.join();
  }
  std::lock_guard lock(mutex_);
  closePty();
  log_.closeFile();
  // Releases any unplug() still waiting on closed_. Since every step checks for an already-closed
  // state, stop() can run again, for example from the destructor.
  closeRequested_ = false;
  closed_.notify_all();
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
}

std::string PtyServer::portPath() const {
  std::lock_guard lock(mutex_);
  return options_.linkPath.empty() ? slavePath_ : options_.linkPath;
}

std::string PtyServer::ptyPath() const {
  std::lock_guard lock(mutex_);
  return slavePath_;
}

// While the thread is stopped, the pty is closed directly. Otherwise the close is handed over and
// this waits until run() clears closeRequested_ or the server stops.
void PtyServer::unplug() {
  std::unique_lock lock(mutex_);
  if (!running_) {
    closePty();
    return;
  }
  closeRequested_ = true;
  wake();
  closed_.wait(lock, [this] { return !closeRequested_ || !running_; });
}

bool PtyServer::replug() {
  unplug();
  bool ok = false;
  {
    std::lock_guard lock(mutex_);
    // The error text is dropped here; only success is reported.
    ok = openPty(nullptr);
  }
  // Makes run() pick up the new master in its next poll.
  wake();
  return ok;
}

bool PtyServer::plugged() const {
  std::lock_guard lock(mutex_);
  return master_ >= 0;
}

void PtyServer::withModel(const std::function<void(Model &)> &fn) {
  std::lock_guard lock(mutex_);
  if (model_) fn(*model_);
}

std::vector<std::string> PtyServer::exchangeLog() const {
  std::lock_guard lock(mutex_);
  return log_.lines();
}

void PtyServer::clearExchangeLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

// --- the pseudo-terminal -------------------------------------------------------------

bool PtyServer::openPty(std::string *error) {
  // Records the failing step, then undoes whatever was opened. closePty() does nothing while
  // master_ is -1, so an early failure leaves nothing to release.
  const auto fail = [&](const char *what) {
    if (error) *error = errno_text(what);
    closePty();
    return false;
  };
  // Non-blocking, so serveInput() and flushDue() stop at EAGAIN instead of stalling the thread
  // while the lock is held.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) return fail("unlockpt");
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) return fail("ptsname");
  slavePath_ = name;
  slaveKeeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slaveKeeper_ < 0) return fail("open pty");
  // Raw from the start: no echo and no CR/LF translation, even before the client sets it.
  termios tio{};
  if (tcgetattr(slaveKeeper_, &tio) != 0) return fail("tcgetattr");
  cfmakeraw(&tio);
  // Only a nominal speed; a pty moves bytes at the same pace whatever the client sets.
  cfsetspeed(&tio, B115200);
  if (tcsetattr(slaveKeeper_, TCSANOW, &tio) != 0) return fail("tcsetattr");
  // Only an existing symlink is replaced; a regular file at linkPath makes symlink() fail and the
  // open fail.
  if (!options_.linkPath.empty()) {
    struct stat info {};
    if (lstat(options_.linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      ::unlink(options_.linkPath.c_str());
    if (::symlink(name, options_.linkPath.c_str()) != 0) return fail("symlink");
  }
  // A new pty starts with no half-parsed command and no unsent bytes from the old one.
  parser_.reset();
  output_.clear();
  ++generation_;
  return true;
}

void PtyServer::closePty() {
  if (master_ < 0) return;
  ::close(master_);
  master_ = -1;
  if (slaveKeeper_ >= 0) ::close(slaveKeeper_);
  slaveKeeper_ = -1;
  // The link is removed with the pty, so a client opening portPath() while unplugged finds
  // nothing.
  if (!options_.linkPath.empty()) {
    struct stat info {};
    if (lstat(options_.linkPath.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
      ::unlink(options_.linkPath.c_str());
  }
  output_.clear();
  ++generation_;
}

// Each write adds 1 to the eventfd counter; several wakes before run() reads it collapse into one
// POLLIN.
void PtyServer::wake() const {
  if (wakeFd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

// --- the serving thread -----------------------------------------------------------------

void PtyServer::run() {
  while (running_) {
    // State is copied under the lock, then poll() runs without it so other threads can unplug,
    // replug or use the model meanwhile.
    pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
    unsigned generation = 0;
    int timeout = -1;
    {
      std::lock_guard lock(mutex_);
      generation = generation_;
      fds[1].fd = master_;
      fds[1].events = POLLIN;
      timeout = pollTimeoutMs();
      if (timeout == 0) {  // output is due: wait for room in the pty, not in a loop
        fds[1].events |= POLLOUT;
        timeout = -1;
      }
    }
    // While unplugged, master_ is -1 and only the wake descriptor is watched.
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      std::uint64_t count = 0;
      // Draining the counter keeps the next poll from returning at once.
      [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    }
    std::lock_guard lock(mutex_);
    if (closeRequested_) {
      closePty();
      closeRequested_ = false;
      closed_.notify_all();
      continue;
    }
    if (generation != generation_ || master_ < 0) continue;  // the pty changed meanwhile
    if (fds[1].revents & POLLIN) serveInput();
    // Runs on every pass, so delayed reply pieces go out when their timeout expires even without
    // new input.
    flushDue();
  }
}

void PtyServer::serveInput() {
  char chunk[4096];
  // Reads until the master is empty: a short read or EAGAIN ends the loop. The parser keeps a
  // partial command for the next call.
  for (;;) {
    const ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n <= 0) break;
    parser_.feed(std::string_view(chunk, static_cast<std::size_t>(n)), commands_);
    if (static_cast<std::size_t>(n) < sizeof chunk) break;
  }
  for (const Command &command : commands_) {
    // With unplugAfter = 3, the first three commands are answered. The fourth closes the pty and
    // any remaining commands are discarded. exchanges_ is not reset by replug, so the count runs
    // across plugs.
    const unsigned unplugAfter = model_->faults().unplugAfterExchanges;
    if (unplugAfter != 0 && exchanges_ >= unplugAfter) {
      closePty();
      break;
    }
    ++exchanges_;
    log_.command(command.text);
    if (auto reply = model_->respond(command)) {
      log_.reply(*reply);
      queueReply(std::move(*reply));
    }
  }
  commands_.clear();
  log_.flush();
}

void PtyServer::queueReply(std::string reply) {
  const Faults &faults = model_->faults();
  if (faults.replyDelayMs == 0 && faults.replyPieces <= 1) {
    // The common case: no clock, and replies to back-to-back commands leave in one write.
    if (!output_.empty() && output_.back().due == 0.0)
      output_.back().bytes += reply;
    else
      output_.push_back({0.0, std::move(reply)});
    return;
  }
  // With replyPieces = 3 and a 10-byte reply, size is 3, so the pieces are 3, 3 and 4 bytes, due
  // at delay, delay + 2 ms and delay + 4 ms. An empty reply gives zero pieces and queues nothing.
  double due = steady_now() + faults.replyDelayMs / 1000.0;
  const std::size_t pieces = std::min<std::size_t>(std::max(faults.replyPieces, 1U), reply.size());
  const std::size_t size = reply.size() / pieces;
  for (std::size_t i = 0; i < pieces; ++i) {
    const std::size_t begin = i * size;
    const std::size_t length = i + 1 == pieces ? reply.size() - begin : size;
    output_.push_back({due, reply.substr(begin, length)});
    due += kPieceGapSeconds;
  }
}

void PtyServer::flushDue() {
  std::size_t sent = 0;
  // The clock is read only when the front item has a real due time. Immediate items compare 0.0 <=
  // 0.0, so a delayed item behind an immediate one waits for a later pass.
  const double now = output_.empty() || output_.front().due == 0.0 ? 0.0 : steady_now();
  while (sent < output_.size() && output_[sent].due <= now) {
    Pending &item = output_[sent];
    const ssize_t n = ::write(master_, item.bytes.data(), item.bytes.size());
    if (n < 0) break;  // full: poll waits for room
    // A partial write keeps the rest at the front, so bytes leave in order. The sent prefix is
    // erased once at the end.
    if (static_cast<std::size_t>(n) < item.bytes.size()) {
      item.bytes.erase(0, static_cast<std::size_t>(n));
      break;
    }
    ++sent;
  }
  output_.erase(output_.begin(), output_.begin() + static_cast<std::ptrdiff_t>(sent));
}

// -1 blocks until input or a wake; 0 means output is ready now. Otherwise the wait is rounded up
// so poll never returns early: 2.3 ms left gives 3.
int PtyServer::pollTimeoutMs() const {
  if (output_.empty()) return -1;
  const double due = output_.front().due;
  if (due == 0.0) return 0;
  const double wait = due - steady_now();
  return wait <= 0 ? 0 : static_cast<int>(std::ceil(wait * 1000.0));
}

// Forwards to the profile list for callers of this header.
std::vector<std::string> profileNames() { return profile_names(); }

}  // namespace sim
