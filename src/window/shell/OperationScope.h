#pragma once

// Long operations of the window (a configuration write, a preset, a reset, a restart)
// wait with the window alive, and ask questions; meanwhile nothing else may start: no
// main-loop tick, no second click, no page switch, no supply shortcut mid-save.
//
// Such an operation's handler opens a TOperationScope first and returns at once when
// started() is false (another operation is running). The scope stops the main loop
// and the power-cycling test's timer and disables the page control, so no page, button
// or supply choice reaches the encoder; the shortcuts, the logo and the page switch
// ask TMainForm::OperationRunning(). On every way out the scope enables the page
// control, gives the focus back and restarts the timers it stopped, unless discovery
// has taken over. The steps an operation shares with another run inside the scope of
// the one that started, so they open none of their own.

#include <QPointer>

class QWidget;
class TMainForm;

class TOperationScope {
 public:
  explicit TOperationScope(TMainForm &form);
  ~TOperationScope();
  TOperationScope(const TOperationScope &) = delete;
  TOperationScope &operator=(const TOperationScope &) = delete;

  bool started() const { return Started; }

 private:
  TMainForm &Form;
  bool Started = false;
  bool LoopWasRunning = false;
  bool CyclingWasRunning = false;
  QPointer<QWidget> Focus;
};

// The busy cursor from construction to destruction, so it is restored on every way out.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;
};
