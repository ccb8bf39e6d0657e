#pragma once

// A scripted stand-in for the interface on the master side of a pseudo-terminal.
// Tests open slavePath() with OpenPort; the peer's thread splits what arrives into
// commands by their fixed forms and answers each with the next scripted answer.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

class PtyPeer {
 public:
  // One piece of an answer: wait delayMs, then write bytes, or hang up (close the pty).
  struct Piece {
    int delayMs = 0;
    QByteArray bytes;
    bool hangUp = false;
  };
  using Answer = QList<Piece>;

  PtyPeer() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    // Opened through a link of its own: QSerialPort locks a port by the name it was
    // opened with, and the kernel hands a hung-up terminal's number to the next
    // pseudo-terminal while the client still holds the old one open, so a number
    // would lock out a test running beside this one.
    slavePath_ = linkDirectory_.filePath(QStringLiteral("port"));
    QFile::link(QString::fromLocal8Bit(::ptsname(master_)), slavePath_);
    // A slave descriptor held here keeps the master from seeing a hang-up while the
    // client has the port closed, and sets raw mode before the client opens it.
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(slave_, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave_, TCSANOW, &settings);
    thread_ = std::thread([this] { Run(); });
  }

  ~PtyPeer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CloseAll();
  }

  QString slavePath() const { return slavePath_; }

  // Queues the answer to the next command; a command without a queued answer gets none.
  void answer(const Answer &pieces) {
    std::lock_guard lock(mutex_);
    answers_.push_back(pieces);
  }
  void answer(const QByteArray &bytes) { answer(Answer{Piece{0, bytes, false}}); }

  // Writes bytes at once, unasked.
  void send(const QByteArray &bytes) {
    std::lock_guard lock(mutex_);
    (void)::write(master_, bytes.constData(), size_t(bytes.size()));
  }

  // The commands received so far, and clears the record.
  QList<QByteArray> takeCommands() {
    std::lock_guard lock(mutex_);
    return std::exchange(commands_, {});
  }

  // Blocks until every queued answer has been given (at most timeoutMs).
  bool waitAnswered(int timeoutMs = 5000) {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [this] { return answers_.empty() && !answering_; });
  }

 private:
  // Commands carry no terminator; their length follows from their first letters.
  static qsizetype CommandLength(const QByteArray &input) {
    if (input.startsWith("Ws") || input.startsWith("Wbf") || input.startsWith("Wcn")) return 9;
    if (input.startsWith('W') && input.size() < 3) return 0;
    switch (input.at(0)) {
      case 'R':
        return 7;
      case 'M':
        return 3;
      case 'B':
        return 2;
      default:
        return 1;
    }
  }

  void Run() {
    QByteArray input;
    while (!stop_) {
      // A negative descriptor (after a hang-up) is ignored: poll just sleeps.
      pollfd descriptor{master_, POLLIN, 0};
      if (::poll(&descriptor, 1, 10) <= 0 || !(descriptor.revents & POLLIN)) continue;
      char chunk[256];
      const ssize_t read = ::read(master_, chunk, sizeof chunk);
      if (read <= 0) continue;
      input.append(chunk, read);
      for (qsizetype length = CommandLength(input); length > 0 && input.size() >= length;
           length = input.isEmpty() ? 0 : CommandLength(input)) {
        Answer pieces;
        {
          std::lock_guard lock(mutex_);
          commands_ << input.left(length);
          if (!answers_.empty()) {
            pieces = answers_.front();
            answers_.pop_front();
            answering_ = true;
          }
        }
        input.remove(0, length);
        Give(pieces);
      }
    }
  }

  void Give(const Answer &pieces) {
    for (const Piece &piece : pieces) {
      std::this_thread::sleep_for(std::chrono::milliseconds(piece.delayMs));
      std::lock_guard lock(mutex_);
      if (piece.hangUp)
        CloseAll();
      else if (master_ >= 0)
        (void)::write(master_, piece.bytes.constData(), size_t(piece.bytes.size()));
    }
    std::lock_guard lock(mutex_);
    answering_ = false;
    answered_.notify_all();
  }

  void CloseAll() {
    if (slave_ >= 0) ::close(std::exchange(slave_, -1));
    if (master_ >= 0) ::close(std::exchange(master_, -1));
  }

  int master_ = -1;
  int slave_ = -1;
  QTemporaryDir linkDirectory_;
  QString slavePath_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable answered_;
  std::deque<Answer> answers_;
  bool answering_ = false;
  QList<QByteArray> commands_;
};
