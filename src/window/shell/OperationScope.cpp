/*
 * Implements the two guards the header describes. TOperationScope claims the form's operation
 * flag, stops the loop and cycling timers and disables the page control, then undoes all of this
 * in its destructor. TBusyCursor holds the wait cursor for its own lifetime.
 */
#include "window/shell/OperationScope.h"

#include "window/Main.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>

TOperationScope::TOperationScope(TMainForm &form) : Form(form) {
  if (Form.OperationRunning()) return;
  Started = true;
  Form.OperationActive = true;
  LoopWasRunning = Form.LoopTimer->isActive();
  CyclingWasRunning = Form.timerOnOff->isActive();
  Form.LoopTimer->stop();
  Form.timerOnOff->stop();
  Focus = QApplication::focusWidget();
  Form.Page->setEnabled(false);
}

TOperationScope::~TOperationScope() {
  if (!Started) return;
  Form.Page->setEnabled(true);
  if (Focus) Focus->setFocus();
  Form.OperationActive = false;
  // While the initialisation timer runs, the timers this scope stopped stay stopped.
  if (Form.initTimer->isActive()) return;
  if (LoopWasRunning) Form.LoopTimer->start();
  if (CyclingWasRunning) Form.timerOnOff->start();
}

TBusyCursor::TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

TBusyCursor::~TBusyCursor() { QApplication::restoreOverrideCursor(); }
