/*
 * Gives tests direct access to TMainForm fields that the window keeps for itself, each through a
 * same-named accessor that returns a reference into the form. A test wraps a form, then reads or
 * assigns a field, and the change lands in the window's own state. Two accessors reach into the
 * form's DebugView member rather than the form itself.
 */
#pragma once

// The window's private state, for tests that check what a page keeps for itself.
// Each accessor returns the field itself, so a test can read and set it:
//   TFormInternals(window).Encoder_Status_delay() = 0x12;

#include "window/Main.h"

struct TFormInternals {
  // Holds only a reference, so the wrapper must not outlive the form it wraps; copies of the
  // wrapper all refer to the same form.
  explicit TFormInternals(TMainForm &form) : Form(form) {}

  qint32 &WAR_DisconnectCounter() const { return Form.WAR_DisconnectCounter; }
  qint32 &TestMtOld() const { return Form.TestMtOld; }
  qint32 &TestStOld() const { return Form.TestStOld; }
  qint32 &EncoderSTmaxCount() const { return Form.EncoderSTmaxCount; }
  double &EncoderResolution() const { return Form.EncoderResolution; }
  double &EncoderPosition_cnt() const { return Form.EncoderPosition_cnt; }
  quint32 &CycleCounter() const { return Form.CycleCounter; }
  quint16 &Encoder_Status_delay() const { return Form.Encoder_Status_delay; }
  qint32 &EncoderSignalLevel() const { return Form.EncoderSignalLevel; }
  float &EncoderVelocity() const { return Form.EncoderVelocity; }
  double &EncoderAirGap() const { return Form.EncoderAirGap; }
  quint32 &SelfCalCounterStart() const { return Form.SelfCalCounterStart; }
  bool &SelfCalStarted() const { return Form.SelfCalStarted; }
  quint32 &SelfCalStatus() const { return Form.SelfCalStatus; }
  // Reaches the same state that DebugView() returns, so a change through either accessor is seen
  // by the other.
  std::array<quint16, 10> &EncCycSample() const { return Form.DebugView.EncCycSample; }
  TDebugViewState &DebugView() const { return Form.DebugView; }
  // Returns the pointer by value: a test can use the recording file, but cannot replace it through
  // this accessor.
  TRecordingFile *ShraniFajl() const { return Form.ShraniFajl; }
  quint32 &ShraniStartTick() const { return Form.ShraniStartTick; }
  QString &RecordingDirectory() const { return Form.RecordingDirectory; }
  double &CikliranjeSmer() const { return Form.CikliranjeSmer; }
  bool &CikliranjeSmerInit() const { return Form.CikliranjeSmerInit; }
  QString &ChartImageName() const { return Form.ChartImageName; }

  TMainForm &Form;
};
