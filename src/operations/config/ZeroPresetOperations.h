#pragma once

// The zero preset without a window: the encoder's present position becomes its new
// zero, two counts short of it. One writer for every front end: it reads the data
// sheet and a position frame and refuses an unfit one, reads the configuration, takes
// the configuration to write from that read (the new offset in place of the old), asks
// the front end's approval, then presets the multiturn counter, writes, saves and
// restarts, reads back, and presets the counter again after the restart. A failure
// tells which steps took effect: after a failed write the configuration is read once
// more, so the result says whether the encoder holds the new zero.

#include "operations/config/ConfigurationOperations.h"
#include "operations/tools/IdentificationOperations.h"

#include <functional>
#include <optional>

struct TZeroPositions {
  quint64 OldOffset = 0;
  quint64 Position = 0;  // the singleturn count of the frame taken before anything was written
  quint64 NewZero = 0;
};

// Where the preset ended.
enum class TZeroPresetEnd {
  Done,
  UnfitFrame,             // the frame or the data sheet is unfit (FrameErrors); nothing written
  ReadFailed,             // the configuration read failed (CommErrorText); nothing written
  ValuesRefused,          // the configuration to write failed its checks (Refusal); nothing written
  NotApproved,            // the front end did not approve the write; nothing written
  MultiturnPresetFailed,  // the counter preset before the write failed; the zero was not written
  WriteFailed,            // the configuration write failed (HoldsNewZero)
  ReadBackFailed,         // written and saved, the read after the restart failed
  SecondMultiturnPresetFailed,
};

struct TZeroPresetResult {
  TZeroPresetEnd End = TZeroPresetEnd::Done;
  QString FrameErrors;  // ZeroPresetErrors of an unfit frame
  QString Refusal;      // why the configuration to write was refused
  std::optional<TZeroPositions> Positions;
  TChangeOutcome Write = TChangeOutcome::NothingChanged;  // the configuration write's own outcome
  bool CounterPreset = false;                             // the multiturn preset before the write took effect
  // Whether the encoder holds the new zero: known after a write that was saved (or
  // none was written), and after a failed write from a read of the configuration;
  // nullopt when that read failed too.
  std::optional<bool> HoldsNewZero = false;
  QString Reason;  // the failure's words (the first line of CommErrorText)
  // After a failed step that restarted the encoder: whether the restart reached the
  // interface; nullopt when the step failed before it changed a register.
  std::optional<bool> Restarted;
};

struct TZeroPresetSteps {
  // The reads, with what a front end shows of them; by default the plain reads.
  std::function<void()> ReadDataSheet;
  std::function<bool(TConfiguration &config)> ReadConfiguration;
  // The positions, once known and before anything is written.
  std::function<void(const TZeroPositions &positions)> PositionsKnown;
  // The front end's last word on the configuration about to be written (a lock asks
  // the user, or a flag); false writes nothing.
  std::function<bool(const TConfigValues &values)> ApproveWrite;
  TRestartSteps Restart;
};

// The configuration the preset writes: every field the layout and firmware write, as
// read, with the new zero as the offset.
TConfigValues ZeroPresetValues(TConfigLayout layout, quint32 firmwareBuild, const TConfiguration &read,
                               quint64 newZero);

TZeroPresetResult PresetZero(TConnectedEncoder &encoder, TConfigLayout layout, const TZeroPresetSteps &steps);
