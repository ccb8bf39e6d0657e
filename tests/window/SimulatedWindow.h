#pragma once

// A main window whose discovery finds the in-process simulator and nothing else, for
// tests that drive discovery and the main loop tick by tick, plus a catcher for the
// message boxes those steps may show.

#include "link/U380_BiSS_bidirectional.h"
#include "sim/PtyServer.h"
#include "window/Main.h"

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Closes every message box the program shows (there is nobody to click) and keeps
// its text, so a test can check what the user would have been told; questions get
// the answer the test chose (No unless told otherwise).
class TMessageCatcher {
 public:
  TMessageCatcher() {
    timer_.setInterval(5);
    timer_.callOnTimeout([this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      if (box->objectName() == QLatin1String("UserMessage")) {
        texts << box->text();
        box->done(QMessageBox::Ok);
      } else if (box->objectName() == QLatin1String("UserQuestion")) {
        questions << box->text();
        box->done(answer);
      }
    });
    timer_.start();
  }
  QStringList texts;
  QStringList questions;
  QMessageBox::StandardButton answer = QMessageBox::No;

 private:
  QTimer timer_;
};

// Collects the lines the program prints on the terminal (its info messages) while it
// lives; other messages go on to the test's own handler.
class TTerminalLines {
 public:
  TTerminalLines() : previous_(qInstallMessageHandler(&Collect)) { Instance = this; }
  ~TTerminalLines() {
    qInstallMessageHandler(previous_);
    Instance = nullptr;
  }
  TTerminalLines(const TTerminalLines &) = delete;
  TTerminalLines &operator=(const TTerminalLines &) = delete;

  QStringList lines;
  QStringList containing(const QString &text) const { return lines.filter(text); }

 private:
  static void Collect(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtInfoMsg)
      Instance->lines << text;
    else
      Instance->previous_(type, context, text);
  }
  inline static TTerminalLines *Instance = nullptr;
  QtMessageHandler previous_;
};

// The indexes of the tabs shown, in order.
inline QList<int> VisibleTabs(const QTabWidget *pages) {
  QList<int> visible;
  for (int i = 0; i < pages->count(); ++i)
    if (pages->isTabVisible(i)) visible << i;
  return visible;
}

// Keeps the machine's own serial devices out of the candidate list.
inline void IsolateFromRealPorts() { qputenv("LUMIVATRA_PORTS", "/nonexistent/lumivatra-test-port"); }

struct TSimulatedWindow {
  explicit TSimulatedWindow(const std::string &profile, const sim::Faults &faults = {},
                            const sim::Variant &variant = {})
      : TSimulatedWindow(sim::Options{.profile = profile, .faults = faults, .variant = variant}) {}
  explicit TSimulatedWindow(sim::Options options)
      : server(WithLink(std::move(options), linkDirectory.filePath("u380").toStdString())) {
    IsolateFromRealPorts();
    std::string error;
    if (!server.start(&error)) qFatal("simulator: %s", error.c_str());
    window.initTimer->stop();
    window.ExtraPorts = {port()};
    // The operations' records stay in the test's folder.
    window.UseRecord(ParseRecordLocation(linkDirectory.filePath("record.sqlite")).Location, false);
  }
  ~TSimulatedWindow() { ClosePort(InterfacePort); }

  QString port() const { return QString::fromStdString(server.portPath()); }

  // One discovery tick; true when the interface was found.
  bool connect() {
    window.initTimerTimer();
    return InterfacePort != InvalidPortHandle;
  }
  // Discovery and the first main-loop tick, which identifies the encoder.
  bool identify() {
    if (!connect()) return false;
    tick();
    return window.EncoderConnected;
  }
  // One main-loop tick; the timers stay off, so no tick ever runs on its own.
  void tick() {
    window.LoopTimerTimer();
    window.LoopTimer->stop();
    window.initTimer->stop();
  }
  void setModel(const std::function<void(sim::Model &)> &change) { server.withModel(change); }
  // Another encoder of the same kind takes the place of the one on the line: only its
  // BiSS serial number differs.
  void replaceEncoder() {
    setModel([](sim::Model &m) { m.setReg(0, 0x47, std::uint8_t(m.reg(0, 0x47) ^ 0x01)); });
  }

  QTemporaryDir linkDirectory;
  sim::PtyServer server;
  TMainForm window;

 private:
  static sim::Options WithLink(sim::Options options, std::string link) {
    options.linkPath = std::move(link);
    return options;
  }
};
