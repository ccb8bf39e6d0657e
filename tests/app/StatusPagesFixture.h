#pragma once

// A main window connected to the built-in simulator through discovery, with the encoder
// identified by a first main-loop tick, for the status and data-sheet page tests. Ticks
// are run by hand, so no timer ever fires on its own.

#include <QTimer>
#include <functional>
#include <string>

#include "app/Main.h"
#include "sim/PtyServer.h"

class SimulatedWindow {
 public:
  explicit SimulatedWindow(const std::string &profile) : server_(sim::Options{.profile = profile}) {}

  // Connects and identifies; false when either failed.
  bool connect() {
    if (!server_.start()) return false;
    qputenv("LUMIVATRA_PORTS", "");
    form.ExtraPorts = {QString::fromStdString(server_.portPath())};
    form.initTimerTimer();
    tick();
    return form.EncoderConnected;
  }

  // One main-loop tick.
  void tick() {
    form.LoopTimerTimer();
    form.LoopTimer->stop();
    form.initTimer->stop();
  }

  void model(const std::function<void(sim::Model &)> &change) { server_.withModel(change); }

 private:
  sim::PtyServer server_;  // outlives the window, which talks to it until it closes

 public:
  TMainForm form;
};
