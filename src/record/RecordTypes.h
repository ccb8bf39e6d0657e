#pragma once

// What the production record keeps of one operation on an encoder: who ran it where,
// on which encoder through which interface, with which parameters, what the encoder
// held before and after, how it ended and what the user was told. Front ends hand in
// these values; the store binds each one to its own column, so no text of theirs ever
// becomes part of a statement.

#include "operations/tools/IdentificationOperations.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <optional>

// Every operation that writes to an encoder, and every test and measurement.
enum class TRecordOperation {
  ConfigurationWrite,
  MultiturnPreset,
  ZeroPreset,
  FactoryReset,
  ErrorMapLoad,
  ErrorMapZero,
  SelfCalibration,
  UserMemoryWrite,
  UserMemoryLoad,
  KeyWrite,
  CommandWrite,
  PowerCycleTest,
  NoiseStatistics,
  UserMemoryTest,
};

enum class TRecordOutcome {
  Unfinished,  // started and never completed: the program ended in between
  Done,
  Failed,
  Refused,    // a check refused it before anything was written
  Cancelled,  // the user stopped it or declined a question
};

// The names stored in the record (stable: records of earlier runs keep them) and the
// captions the History view shows.
QString RecordOperationName(TRecordOperation operation);
QString RecordOperationCaption(TRecordOperation operation);
std::optional<TRecordOperation> RecordOperationFromName(const QString &name);
QString RecordOutcomeName(TRecordOutcome outcome);
std::optional<TRecordOutcome> RecordOutcomeFromName(const QString &name);
// Every value, in declaration order: the History view's choices and the tests' tables.
const QList<TRecordOperation> &RecordOperations();
const QList<TRecordOutcome> &RecordOutcomes();

// The encoder as the record names it.
struct TRecordedEncoder {
  quint8 Family = FamilyUnknown;
  QString PartNumber{};
  QString Serial{};          // the maker's serial text
  quint32 BissSerial = 0;    // the BiSS serial number, register 0x44
  QString ExtendedSerial{};  // newer firmware only
  QString Firmware{};        // "MAJOR.MINOR.COMM.BUILD"; empty for another maker's encoder
};
TRecordedEncoder RecordedEncoder(const TConnectedEncoder &encoder);

// The interface the operation went through.
struct TRecordedInterface {
  QString Port{};     // "/dev/ttyACM0"
  QString Version{};  // its answer to "v"
};

// The record as it is started, before the first write to the encoder.
struct TRecordStart {
  TRecordOperation Operation = TRecordOperation::ConfigurationWrite;
  TRecordedEncoder Encoder{};
  TRecordedInterface Interface{};
  QVariantMap Parameters{};
  QVariantMap Before{};  // what the operation read before it wrote, when known already
};

// The record as it is completed. Before is every value read before the first write,
// those known at the start included: an operation often reads the old values only
// after its record started (TOperationRecord joins them).
struct TRecordEnd {
  TRecordOutcome Outcome = TRecordOutcome::Done;
  QString Message{};  // what the user was told
  QVariantMap Before{};
  QVariantMap After{};
};

// One record as the store gives it back.
struct TRecordRow {
  qint64 Id = 0;
  QString Uid;  // unique across stations and processes
  QDateTime Started;
  QDateTime Completed;  // invalid while unfinished
  QString Station;
  QString OsUser;
  QString ProgramVersion;
  TRecordedInterface Interface;
  TRecordedEncoder Encoder;
  QString Operation;  // the stored name: a newer program's operation stays readable
  QVariantMap Parameters;
  QVariantMap Before;
  QVariantMap After;
  QString Outcome;  // the stored name
  QString Message;
};

// The values of a record's parameters, before and after, as stored: one JSON object,
// compact, its keys in alphabetical order. An empty map is "{}".
QString RecordValuesText(const QVariantMap &values);
QVariantMap RecordValuesFromText(const QString &text);

// The BiSS serial number as the record and the pages show it: "0x" and 8 upper-case
// hexadecimal digits.
QString BissSerialText(quint32 serial);
