/*
 * Maps the operation and outcome enums to the names stored in the record and the captions shown,
 * through two constant tables searched row by row. It also copies a connected encoder's identity
 * into the record's form, turns value maps into the stored JSON text and back, and writes the BiSS
 * serial as hexadecimal text.
 */
#include "record/RecordTypes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace {

struct TOperationEntry {
  TRecordOperation Operation;
  const char *Name;
  const char *Caption;
};

// Rows in the enum's declaration order, which RecordOperations returns; a stored name changed here
// no longer maps back to its operation.
constexpr std::array<TOperationEntry, 14> Operations{{
    {TRecordOperation::ConfigurationWrite, "configuration-write", "Configuration write"},
    {TRecordOperation::MultiturnPreset, "multiturn-preset", "Multiturn preset"},
    {TRecordOperation::ZeroPreset, "zero-preset", "Zero preset"},
    {TRecordOperation::FactoryReset, "factory-reset", "Factory reset"},
    {TRecordOperation::ErrorMapLoad, "error-map-load", "Error map load"},
    {TRecordOperation::ErrorMapZero, "error-map-zero", "Error map zero"},
    {TRecordOperation::SelfCalibration, "self-calibration", "Self-calibration"},
    {TRecordOperation::UserMemoryWrite, "user-memory-write", "User memory write"},
    {TRecordOperation::UserMemoryLoad, "user-memory-load", "User memory load"},
    {TRecordOperation::KeyWrite, "key-write", "Key register write"},
    {TRecordOperation::CommandWrite, "command-write", "Command register write"},
    {TRecordOperation::PowerCycleTest, "power-cycle-test", "Power-cycling test"},
    {TRecordOperation::NoiseStatistics, "noise-statistics", "Position noise statistics"},
    {TRecordOperation::UserMemoryTest, "user-memory-test", "User memory test"},
}};

struct TOutcomeEntry {
  TRecordOutcome Outcome;
  const char *Name;
};

constexpr std::array<TOutcomeEntry, 5> Outcomes{{
    {TRecordOutcome::Unfinished, "unfinished"},
    {TRecordOutcome::Done, "done"},
    {TRecordOutcome::Failed, "failed"},
    {TRecordOutcome::Refused, "refused"},
    {TRecordOutcome::Cancelled, "cancelled"},
}};

// Each of the 14 enum values has a row, so the loop returns before Q_UNREACHABLE.
const TOperationEntry &EntryOf(TRecordOperation operation) {
  for (const TOperationEntry &entry : Operations)
    if (entry.Operation == operation) return entry;
  Q_UNREACHABLE();
}

}  // namespace

QString RecordOperationName(TRecordOperation operation) {
  return QString::fromLatin1(EntryOf(operation).Name);
}

QString RecordOperationCaption(TRecordOperation operation) {
  return QString::fromLatin1(EntryOf(operation).Caption);
}

// An exact, case-sensitive match; a name without a row, such as one a newer program stored, gives
// nullopt.
std::optional<TRecordOperation> RecordOperationFromName(const QString &name) {
  for (const TOperationEntry &entry : Operations)
    if (name == QLatin1String(entry.Name)) return entry.Operation;
  return std::nullopt;
}

QString RecordOutcomeName(TRecordOutcome outcome) {
  for (const TOutcomeEntry &entry : Outcomes)
    if (entry.Outcome == outcome) return QString::fromLatin1(entry.Name);
  Q_UNREACHABLE();
}

std::optional<TRecordOutcome> RecordOutcomeFromName(const QString &name) {
  for (const TOutcomeEntry &entry : Outcomes)
    if (name == QLatin1String(entry.Name)) return entry.Outcome;
  return std::nullopt;
}

// Built once on the first call; every later call returns the same list.
const QList<TRecordOperation> &RecordOperations() {
  static const QList<TRecordOperation> all = [] {
    QList<TRecordOperation> list;
    for (const TOperationEntry &entry : Operations) list << entry.Operation;
    return list;
  }();
  return all;
}

const QList<TRecordOutcome> &RecordOutcomes() {
  static const QList<TRecordOutcome> all = [] {
    QList<TRecordOutcome> list;
    for (const TOutcomeEntry &entry : Outcomes) list << entry.Outcome;
    return list;
  }();
  return all;
}

// Firmware text is kept only for the maker's own encoders and stays empty otherwise; BissSerial
// takes the signature's SerialNumber.
TRecordedEncoder RecordedEncoder(const TConnectedEncoder &encoder) {
  const TEncoderSignature &signature = encoder.Signature;
  return {.Family = encoder.Family,
          .PartNumber = signature.KVT_PartNumber,
          .Serial = signature.KVT_Serial,
          .BissSerial = signature.SerialNumber,
          .ExtendedSerial = signature.KVT_ExtendedSerial,
          .Firmware = encoder.IsMaker ? signature.KVT_FWverStr : QString()};
}

// QJsonObject keeps its keys sorted, so {b:1, a:2} is written as {"a":2,"b":1}, and an empty map
// as "{}".
QString RecordValuesText(const QVariantMap &values) {
  return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(values)).toJson(QJsonDocument::Compact));
}

// Text that does not parse as a JSON object gives an empty map.
QVariantMap RecordValuesFromText(const QString &text) {
  return QJsonDocument::fromJson(text.toUtf8()).object().toVariantMap();
}

// Pads to 8 digits before upper-casing, which leaves the "0x" prefix lower-case: 0x1a2b gives
// "0x00001A2B".
QString BissSerialText(quint32 serial) {
  return QStringLiteral("0x") + QStringLiteral("%1").arg(serial, 8, 16, QLatin1Char('0')).toUpper();
}
