#pragma once

// Progress of long commands on stderr: a bar redrawn in place when stderr is a
// terminal, nothing at all otherwise (a log file or a pipe gets no control characters),
// and nothing with --quiet. Ctrl+C asks the running command to stop at its next step
// (between banks, readings, power-ups); a second Ctrl+C ends the program at once.

#include <QString>

class QIODevice;

class TProgress {
 public:
  TProgress(QIODevice &err, bool bar) : Err_(err), Bar_(bar) {}
  ~TProgress() { finish(); }
  TProgress(const TProgress &) = delete;
  TProgress &operator=(const TProgress &) = delete;

  // Shows what and how much of total is done (total 0: no fraction known); false once
  // the user asked to stop.
  bool show(const QString &what, qint64 done = 0, qint64 total = 0);
  // Takes the bar off the terminal's line.
  void finish();

  // Ctrl+C from now on asks to stop instead of ending the program.
  static void CatchInterrupt();
  static bool StopRequested();

 private:
  QIODevice &Err_;
  bool Bar_;
  bool Shown_ = false;
};
