/*
 * Parses lumivatra-cli's words in two stages: ParseCommandLine applies the options before the
 * command through the GlobalOptions table, FindCommand picks the verb, and ParseCommandWords sorts
 * the words after it into the command's options and arguments and checks them against its rules.
 * Each stage reports through a fail helper that keeps only the first error, so parsing carries on
 * and Error names the earliest problem. Each table entry's Apply writes into TGlobalSettings and
 * returns an error text, empty on success.
 */
#include "cli/CommandLine.h"

#include "cli/Commands.h"
#include "logic/TextHelpers.h"
#include "record/RecordLocation.h"
#include "sim/InProcess.h"

#include <QRegularExpression>

namespace {

// Gives a switch's Apply its result: the flag set and no error.
QString TakeFlag(bool &flag) {
  flag = true;
  return {};
}

// "--name=value" split; a word without "=" has no value.
struct TWord {
  QString Name;
  std::optional<QString> Value;
};

// Only words starting with "--" split, at the first "=": "--count=5" gives "--count" and "5",
// "--a=b=c" gives value "b=c", "--record=" an empty but present value, and "x=1" stays whole.
TWord SplitWord(const QString &word) {
  const qsizetype equals = word.indexOf(QLatin1Char('='));
  if (!word.startsWith(QLatin1String("--")) || equals < 0) return {word, std::nullopt};
  return {word.left(equals), word.mid(equals + 1)};
}

// Empty text means accepted: StrictIntegerText must yield a value inside the inclusive range, so
// with 1 to 10, "10" passes and "11" gets the message.
QString CheckNumber(const QString &what, const QString &text, const TNumberRange &range) {
  const std::optional<qint64> value = StrictIntegerText(text);
  if (value && *value >= range.Minimum && *value <= range.Maximum) return {};
  return QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
      .arg(what)
      .arg(range.Minimum)
      .arg(range.Maximum)
      .arg(text);
}

// Returns an empty text when the word fits the rule; a Number rule must carry a Range.
QString CheckArgument(const TArgumentRule &rule, const QString &text) {
  switch (rule.Kind) {
    case TArgumentKind::File:
      return text.isEmpty() ? rule.Name + QStringLiteral(" must not be empty") : QString();
    case TArgumentKind::Number:
      return CheckNumber(rule.Name, text, *rule.Range);
    case TArgumentKind::Choice:
      if (rule.Choices.contains(text)) return {};
      return QStringLiteral("%1 is one of %2, not \"%3\"")
          .arg(rule.Name, rule.Choices.join(QStringLiteral(", ")), text);
    // Only the field name before the first "=" is checked, not the value; an equals position of -1
    // (no "=") or 0 ("=3") is rejected, and "gain=3" passes when gain is among Choices.
    case TArgumentKind::Assignment: {
      const qsizetype equals = text.indexOf(QLatin1Char('='));
      const QString name = text.left(equals);
      if (equals <= 0) return QStringLiteral("\"%1\" is not %2").arg(text, rule.Name);
      if (!rule.Choices.contains(name))
        return QStringLiteral("\"%1\" names no field; the fields are %2")
            .arg(name, rule.Choices.join(QStringLiteral(", ")));
      return {};
    }
  }
  return {};
}

// Exact-name linear search through the global table; null when no option has that name.
const TGlobalOption *FindGlobal(const QString &name) {
  for (const TGlobalOption &option : GlobalOptions())
    if (option.Rule.Name == name) return &option;
  return nullptr;
}

// The command whose verb the words from first on begin with, the longest first.
const TCommand *FindCommand(const QStringList &words, qsizetype first, const QList<TCommand> &commands,
                            int &wordCount) {
  // Keeps a candidate only when its verb has more words than the best so far and fits in the words
  // left, so for "config set x" the two-word "config set" beats "config" in any table order; of
  // equal-length matches the first listed stays.
  const TCommand *found = nullptr;
  wordCount = 0;
  for (const TCommand &command : commands) {
    const QStringList verb = command.Verb.split(QLatin1Char(' '));
    if (verb.size() <= wordCount || first + verb.size() > words.size()) continue;
    if (words.mid(first, verb.size()) == verb) {
      found = &command;
      wordCount = int(verb.size());
    }
  }
  return found;
}

// "config" alone, or with a word that is not one of its commands.
QString UnknownCommandError(const QString &word, const QList<TCommand> &commands) {
  // Lists the rest of each verb that begins with word and a space: with "config get" and "config
  // set", "config" yields "config needs one of: get, set".
  QStringList subcommands;
  for (const TCommand &command : commands)
    if (command.Verb.startsWith(word + QLatin1Char(' ')))
      subcommands << command.Verb.section(QLatin1Char(' '), 1);
  if (!subcommands.isEmpty())
    return QStringLiteral("%1 needs one of: %2").arg(word, subcommands.join(QStringLiteral(", ")));
  return QStringLiteral("Unknown command \"%1\"").arg(word);
}

void ParseCommandWords(const QStringList &words, TInvocation &call) {
  const TCommand &command = *call.Command;
  // Keeps the first error only, so later words are still read and sorted.
  const auto fail = [&call](const QString &error) {
    if (call.Error.isEmpty()) call.Error = error;
  };
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString &word = words[i];
    // Help may stand anywhere among the words and skips the argument checks below.
    if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
      call.CommandHelp = true;
      continue;
    }
    // A bare "--" and any word with one dash or none, such as "-5", counts as an argument.
    if (!word.startsWith(QLatin1String("--")) || word.size() == 2) {
      call.Arguments << word;
      continue;
    }
    const TWord split = SplitWord(word);
    const auto rule = std::find_if(command.Options.begin(), command.Options.end(),
                                   [&split](const TOptionRule &option) { return option.Name == split.Name; });
    // An option the command lacks but the global table has gets a hint to place it before the
    // command.
    if (rule == command.Options.end()) {
      fail(FindGlobal(split.Name) != nullptr
               ? QStringLiteral("%1 applies to every command and comes before it: lumivatra-cli %1 %2")
                     .arg(split.Name, command.Verb)
               : QStringLiteral("%1 takes no option \"%2\"").arg(command.Verb, split.Name));
      continue;
    }
    // A switch given "=value" is an error, yet is still recorded with an empty value.
    if (rule->Value.isEmpty()) {
      if (split.Value) fail(QStringLiteral("%1 takes no value").arg(split.Name));
      call.Options.insert(split.Name, QString());
      continue;
    }
    std::optional<QString> value = split.Value;
    // Without "=", the next word is the value whatever it is: "--count --json" gives --count the
    // value "--json".
    if (!value && i + 1 < words.size()) value = words[++i];
    if (!value) {
      fail(QStringLiteral("%1 needs %2").arg(split.Name, rule->Value));
      continue;
    }
    // The value is recorded even when out of range; a repeated option replaces the earlier value
    // in the hash.
    if (rule->Range) fail(CheckNumber(split.Name, *value, *rule->Range));
    call.Options.insert(split.Name, *value);
  }
  if (call.CommandHelp) return;

  qsizetype given = 0;
  // Arguments fill the rules in order; the first rule with no word left is reported as needed and
  // ends the checks.
  for (const TArgumentRule &rule : command.Arguments) {
    if (given >= call.Arguments.size()) {
      fail(QStringLiteral("%1 needs %2").arg(command.Verb, rule.Name));
      return;
    }
    // A repeating rule takes every word left, so with three words and a repeating FILE rule all
    // three are checked as files and any rule after it finds none.
    const qsizetype count = rule.Repeats ? call.Arguments.size() - given : 1;
    for (qsizetype k = 0; k < count; ++k) fail(CheckArgument(rule, call.Arguments[given + k]));
    given += count;
  }
  if (given < call.Arguments.size())
    fail(QStringLiteral("%1 takes no argument \"%2\"").arg(command.Verb, call.Arguments[given]));
}

}  // namespace

// A missing option, or a value that does not read as a whole number, such as a switch's empty
// text, gives fallback.
qint64 TInvocation::number(const QString &option, qint64 fallback) const {
  const auto value = Options.constFind(option);
  return value == Options.cend() ? fallback : StrictIntegerText(*value).value_or(fallback);
}

const QStringList &SimulatorProfileNames() {
  static const QStringList names = SimulatorProfiles();
  return names;
}

const QList<TGlobalOption> &GlobalOptions() {
  // Four groups of digits separated by dots, such as 2.5.8.9570; "2.5.8" fails.
  static const QRegularExpression firmware(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
  static const QList<TGlobalOption> options = {
      {{QStringLiteral("--port"), QStringLiteral("PATH"),
        QStringLiteral("use the interface on this serial port instead of searching")},
       false,
       [](TGlobalSettings &settings, const QString &value) {
         settings.Port = value;
         return QString();
       }},
      {{QStringLiteral("--simulate"), QStringLiteral("PROFILE"),
        QStringLiteral("run against the built-in simulator (profiles: %1; default nivux)")
            .arg(SimulatorProfileNames().join(QStringLiteral(", ")))},
       true,
       [](TGlobalSettings &settings, const QString &value) {
         // Simulate is set even for an unknown profile; no value leaves Profile at its default,
         // nivux.
         settings.Simulate = true;
         if (value.isEmpty()) return QString();
         settings.Profile = value;
         return SimulatorProfileNames().contains(value)
                    ? QString()
                    : QStringLiteral("Unknown simulator profile \"%1\"; choose one of: %2")
                          .arg(value, SimulatorProfileNames().join(QStringLiteral(", ")));
       }},
      {{QStringLiteral("--fw"), QStringLiteral("A.B.C.D"),
        QStringLiteral("with --simulate: the simulated encoder's firmware version")},
       false,
       [](TGlobalSettings &settings, const QString &value) {
         // The value is stored before it is checked, so a bad version still sits in the settings
         // beside the error.
         settings.Firmware = value;
         return firmware.match(value).hasMatch()
                    ? QString()
                    : QStringLiteral("--fw needs a version of four numbers, such as 2.5.8.9570");
       }},
      {{QStringLiteral("--part"), QStringLiteral("TEXT"),
        QStringLiteral("with --simulate: the simulated encoder's part number")},
       false,
       [](TGlobalSettings &settings, const QString &value) {
         settings.PartNumber = value;
         return value.isEmpty() ? QStringLiteral("--part needs a part number") : QString();
       }},
      {{QStringLiteral("--record"), QStringLiteral("LOCATION"),
        QStringLiteral("the production record of every write and test: an SQLite file, or a PostgreSQL "
                       "database the stations share, postgresql://user@host[:port]/database (its password "
                       "from ~/.pgpass or PGPASSFILE, never in the address); without it %1 names one, "
                       "else %2")
            .arg(QString::fromLatin1(RecordEnvironmentVariable), DefaultRecordFile())},
       false,
       [](TGlobalSettings &settings, const QString &value) {
         // A nonempty location is accepted when ParseRecordLocation reports no error.
         settings.RecordLocation = value;
         if (value.isEmpty())
           return QStringLiteral("--record needs a file or a postgresql://user@host[:port]/database address");
         return ParseRecordLocation(value).Error;
       }},
      {{QStringLiteral("--require-record"),
        {},
        QStringLiteral("production mode: start no operation whose record cannot be written (status 5)")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.RequireRecord); }},
      {{QStringLiteral("--json"), {}, QStringLiteral("print one JSON object per result (JSON Lines)")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.Json); }},
      {{QStringLiteral("--quiet"), {}, QStringLiteral("no progress and no notes on stderr; errors still")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.Quiet); }},
      {{QStringLiteral("--bash-completion"), {}, QStringLiteral("print the bash completion script")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.BashCompletion); }},
      {{QStringLiteral("--version"), {}, QStringLiteral("print the version and build")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.Version); }},
      {{QStringLiteral("--help"), {}, QStringLiteral("print this help; COMMAND --help for a command's")},
       false,
       [](TGlobalSettings &settings, const QString &) { return TakeFlag(settings.Help); }},
  };
  return options;
}

TInvocation ParseCommandLine(const QStringList &arguments, const QList<TCommand> &commands) {
  TInvocation call;
  const auto fail = [&call](const QString &error) {
    if (call.Error.isEmpty()) call.Error = error;
  };
  qsizetype i = 0;
  // Global options run up to the first word not starting with "-", which is then taken as the
  // command.
  for (; i < arguments.size() && arguments[i].startsWith(QLatin1Char('-')); ++i) {
    // "-h" is read as "--help" so that it finds the help entry.
    const TWord split =
        SplitWord(arguments[i] == QLatin1String("-h") ? QStringLiteral("--help") : arguments[i]);
    const TGlobalOption *option = FindGlobal(split.Name);
    if (option == nullptr) {
      fail(QStringLiteral("Unknown option \"%1\"").arg(split.Name));
      continue;
    }
    QString value = split.Value.value_or(QString());
    if (!option->Rule.Value.isEmpty() && !split.Value) {
      const bool next = i + 1 < arguments.size();
      // An optional value is taken only when the next word is one: "--simulate identify"
      // runs identify on the default profile.
      if (option->OptionalValue) {
        // With a word that is not a profile, "--simulate foo" keeps the default profile and foo is
        // then looked up as the command.
        if (next && SimulatorProfileNames().contains(arguments[i + 1])) value = arguments[++i];
      } else if (next) {
        // A required value takes the next word even when it starts with "-": "--port --json" sets
        // Port to "--json".
        value = arguments[++i];
      } else {
        fail(QStringLiteral("%1 needs %2").arg(split.Name, option->Rule.Value));
        continue;
      }
    } else if (option->Rule.Value.isEmpty() && split.Value) {
      fail(QStringLiteral("%1 takes no value").arg(split.Name));
      continue;
    }
    // An empty text from Apply leaves Error unchanged.
    fail(option->Apply(call.Global, value));
  }
  const TGlobalSettings &global = call.Global;
  // Combinations are checked only after every option has been applied, so their order on the line
  // does not matter.
  if (!global.Simulate && (!global.Firmware.isEmpty() || !global.PartNumber.isEmpty()))
    fail(QStringLiteral("--fw and --part describe the simulated encoder; they need --simulate"));
  if (global.Simulate && !global.Port.isEmpty())
    fail(QStringLiteral("--port and --simulate exclude each other"));
  // These need no command, so Command stays null; Error may still hold an option error.
  if (global.Help || global.Version || global.BashCompletion) return call;

  if (i >= arguments.size()) {
    fail(QStringLiteral("No command given"));
    return call;
  }
  int verbWords = 0;
  call.Command = FindCommand(arguments, i, commands, verbWords);
  if (call.Command == nullptr) {
    fail(UnknownCommandError(arguments[i], commands));
    return call;
  }
  ParseCommandWords(arguments.mid(i + verbWords), call);
  return call;
}
