#pragma once

// The command line of lumivatra-cli: the options that apply to every command (before
// the command), the command, its arguments and its own options (after it). Parsing
// checks everything the table says about them (names, counts, number ranges, choices),
// so a command starts only with a command line it can use.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct TCommand;

struct TNumberRange {
  qint64 Minimum = 0;
  qint64 Maximum = 0;
};

// An option: a switch when Value is empty.
struct TOptionRule {
  QString Name;   // "--count"
  QString Value;  // "N"
  QString Help;
  std::optional<TNumberRange> Range{};  // a number option's values
};

enum class TArgumentKind {
  File,        // a file name
  Number,      // a whole number in Range
  Choice,      // one of Choices
  Assignment,  // FIELD=VALUE, FIELD one of Choices
};

struct TArgumentRule {
  QString Name;  // "FILE", "B"
  TArgumentKind Kind = TArgumentKind::File;
  std::optional<TNumberRange> Range{};
  QStringList Choices{};
  bool Repeats = false;  // one or more
  QString Key{};         // its name among the production record's parameters; empty: Name in lower case
};

// What the options before the command chose.
struct TGlobalSettings {
  QString Port;  // --port; empty: search
  bool Simulate = false;
  QString Profile = QStringLiteral("nivux");
  QString Firmware;
  QString PartNumber;
  QString RecordLocation;  // --record; empty: LUMIVATRA_RECORD, else the default file
  bool RequireRecord = false;
  bool Json = false;
  bool Quiet = false;
  bool Help = false;
  bool Version = false;
  bool BashCompletion = false;
};

// An option before the command. Apply takes the value (empty for a switch) and gives
// the error, empty when it took it.
struct TGlobalOption {
  TOptionRule Rule;
  bool OptionalValue = false;  // the value may be left out ("--simulate [PROFILE]")
  std::function<QString(TGlobalSettings &settings, const QString &value)> Apply;
};
const QList<TGlobalOption> &GlobalOptions();

struct TInvocation {
  TGlobalSettings Global;
  const TCommand *Command = nullptr;
  QStringList Arguments;
  QHash<QString, QString> Options;  // the command's options given, by name; "" for a switch
  bool CommandHelp = false;         // --help after the command
  QString Error;                    // a usage error; empty when usable

  bool has(const QString &option) const { return Options.contains(option); }
  // A number option's value (checked by the parser), or fallback when not given.
  qint64 number(const QString &option, qint64 fallback) const;
};

// arguments without the program name, against the command table.
TInvocation ParseCommandLine(const QStringList &arguments, const QList<TCommand> &commands);

// The names of the simulator's encoder profiles, which --simulate accepts.
const QStringList &SimulatorProfileNames();
