#pragma once

// The one table of lumivatra-cli's commands: verb, arguments, options, help texts, the
// handler and the exit statuses it may give. The parser, --help, each command's
// --help, the bash completion and the tests all walk it, so a new command is one row.

#include "cli/CommandLine.h"
#include "cli/Exit.h"
#include "record/RecordTypes.h"

#include <QList>
#include <QString>
#include <functional>

struct TCommandRun;
using TCommandHandler = std::function<TExit(TCommandRun &run)>;

// What a command needs before its handler runs.
enum class TNeeds {
  Nothing,  // the handler finds its ports itself
  Record,   // the production record's location, no interface
  Encoder,  // the interface found and the encoder identified
};

struct TCommand {
  QString Verb;  // one word, or a group and a word ("config write")
  QList<TArgumentRule> Arguments;
  QList<TOptionRule> Options;
  QString Summary;      // one line for the overview
  QString Description;  // the command's own help
  TNeeds Needs = TNeeds::Encoder;
  TCommandHandler Run;
  QList<TExit> Exits;  // every status it may end with
  // The operation the production record keeps of it, for a command that writes to the
  // encoder or runs a test; its record starts before the handler runs.
  std::optional<TRecordOperation> Recorded{};
};

const QList<TCommand> &Commands();

// The flags of the commands that overwrite what the encoder holds.
inline const QString YesOption = QStringLiteral("--yes");
inline const QString AllowLockOption = QStringLiteral("--allow-lock");
// history's own --json, the same as the one before the command.
inline const QString JsonOption = QStringLiteral("--json");
