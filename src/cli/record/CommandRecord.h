#pragma once

// The production record of one command that writes to the encoder or runs a test.
// The record starts once the encoder is identified, before the handler's first
// write, and is completed from however the command ends: its exit status, whether a
// check refused it, whether Ctrl+C stopped it, the failure or the result the user was
// shown. A handler only adds what it read before it wrote and marks a refusal.

#include "cli/Exit.h"
#include "record/Recorder.h"

#include <QVariantMap>
#include <memory>
#include <optional>

class TOutput;
struct TInvocation;
struct TSession;

class TCommandRecord {
 public:
  TCommandRecord(const TRecordLocation &location, bool required, TOutput &out)
      : Location(location), Required(required), Out(out) {}

  // Starts the record of operation. False when the operation must not start: in
  // production mode the record cannot be written (the user was told why).
  bool start(TRecordOperation operation, const TSession &session, const QVariantMap &parameters);
  // What the operation read before its first write (the old configuration).
  void addBefore(const QVariantMap &values);
  // A check refused the operation before anything was written.
  void refuse() { Refused = true; }
  // Completes the record as the command ended with status; the status the program
  // ends with (FileProblem when production mode finds the record left unfinished).
  TExit complete(TExit status, bool stopped);

  const TRecordLocation &location() const { return Location; }

 private:
  TRecordLocation Location;
  bool Required;
  TOutput &Out;
  std::unique_ptr<TRecorder> Recorder;
  std::optional<TOperationRecord> Record;
  bool Refused = false;
};

// The command line's arguments and options as the record's parameters: a field
// assignment by its field, any other argument by its name, an option by its name
// without "--" (a switch as true), numbers as numbers and files as absolute paths.
QVariantMap RecordParameters(const TInvocation &call);
