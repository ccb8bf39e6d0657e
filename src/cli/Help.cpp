/*
 * Produces every help text and the bash completion script from the command table and the global
 * options, so a new table row appears in all of them. HelpLine lays out each line: two spaces and
 * the words, then the help wrapped into a column that starts at HelpColumn within LineWidth.
 * ProgramHelp lists the global options, each command with its arguments, and the union of all exit
 * statuses. CommandHelp gives one command's usage, description, record name, options and own
 * statuses. The completion script collects the non-option words typed so far and matches them
 * against the verbs.
 */
#include "cli/Help.h"

#include "cli/Commands.h"
#include "logic/Version.h"

#include <QSet>

namespace {

// Help text starts in this column, which leaves 100 - 26 = 74 characters of each line for it.
constexpr int HelpColumn = 26;
constexpr int LineWidth = 100;

// An option with a value name N prints as "--count N", or as "--count [N]" when optionalValue says
// the value may be left out.
QString OptionWords(const TOptionRule &option, bool optionalValue = false) {
  if (option.Value.isEmpty()) return option.Name;
  return optionalValue ? QStringLiteral("%1 [%2]").arg(option.Name, option.Value)
                       : QStringLiteral("%1 %2").arg(option.Name, option.Value);
}

// Words wrapped at width, each line after the first indented by indent.
QString Wrapped(const QString &text, int width, int indent = 0) {
  QString lines;
  QString line;
  for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
    // A word moves to a new line only when the line already holds one, so a word longer than width
    // stays whole on its own line. With width 10, "aa bbbb cccc" gives "aa bbbb" and then "cccc",
    // because 7 + 1 + 4 = 12 exceeds 10. An empty text gives just a newline.
    if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
      lines += line + u'\n' + QString(indent, u' ');
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  return lines + line + u'\n';
}

// "  words      help", the help in its own column (on the next line when the words
// reach it).
QString HelpLine(const QString &words, const QString &help) {
  const QString start = QStringLiteral("  ") + words;
  const QString wrapped = Wrapped(help, LineWidth - HelpColumn, HelpColumn);
  // "  --count N" is 11 characters, so it is padded to 26 and the help follows on the same line.
  // Words of 26 characters or more push the help onto the next line, indented to the column.
  if (start.size() < HelpColumn) return start.leftJustified(HelpColumn) + wrapped;
  return start + u'\n' + QString(HelpColumn, u' ') + wrapped;
}

QString ArgumentWords(const TArgumentRule &argument) {
  // record's MODE shows as fast|detail|super-fast, and a repeating argument gets "...", as in
  // FIELD=VALUE....
  if (argument.Kind == TArgumentKind::Choice)
    return argument.Choices.join(u'|') + (argument.Repeats ? "..." : "");
  return argument.Name + (argument.Repeats ? QStringLiteral("...") : QString());
}

QString ExitLines(const QList<TExit> &exits) {
  QString lines;
  for (const TExit status : exits) lines += HelpLine(QString::number(int(status)), ExitMeaning(status));
  return lines;
}

}  // namespace

QString CommandUsage(const TCommand &command) {
  QString usage = QStringLiteral("lumivatra-cli [OPTIONS] ") + command.Verb;
  for (const TArgumentRule &argument : command.Arguments) usage += u' ' + ArgumentWords(argument);
  for (const TOptionRule &option : command.Options) usage += QStringLiteral(" [%1]").arg(OptionWords(option));
  return usage;
}

QString ProgramHelp() {
  QString help = QStringLiteral(
      "Usage: lumivatra-cli [OPTIONS] COMMAND [ARGUMENTS] [COMMAND OPTIONS]\n"
      "Service, test and configuration of BiSS C encoders through the U380-4K interface, from a\n"
      "script or a production line: the operations of the Lumivatra window, without a window.\n\n"
      "Options (before the command):\n");
  for (const TGlobalOption &option : GlobalOptions())
    help += HelpLine(OptionWords(option.Rule, option.OptionalValue), option.Rule.Help);
  help += QStringLiteral("\nCommands (lumivatra-cli COMMAND --help tells more):\n");
  for (const TCommand &command : Commands()) {
    QString words = command.Verb;
    for (const TArgumentRule &argument : command.Arguments) words += u' ' + ArgumentWords(argument);
    help += HelpLine(words, command.Summary);
  }

  // Statuses are gathered from every command without duplicates and sorted by their underlying
  // numbers, so each appears once in the overview.
  QList<TExit> exits;
  for (const TCommand &command : Commands())
    for (const TExit status : command.Exits)
      if (!exits.contains(status)) exits << status;
  std::sort(exits.begin(), exits.end());
  help += QStringLiteral("\nExit status:\n") + ExitLines(exits);
  help += QStringLiteral(
      "\nWithout --port or --simulate the USB serial ports and the paths in LUMIVATRA_PORTS are\n"
      "searched, as the window searches them. Results go to stdout, one per line with --json;\n"
      "progress (a bar, only on a terminal), notes and errors to stderr. Ctrl+C stops a long\n"
      "command between two steps.\n");
  return help;
}

QString CommandHelp(const TCommand &command) {
  QString help = QStringLiteral("Usage: ") + CommandUsage(command) + QStringLiteral("\n\n") +
                 Wrapped(command.Description, LineWidth);
  if (command.Recorded)
    help += Wrapped(QStringLiteral("Kept in the production record (--record) as \"%1\".")
                        .arg(RecordOperationName(*command.Recorded)),
                    LineWidth);
  if (!command.Options.isEmpty()) {
    help += QStringLiteral("\nOptions:\n");
    for (const TOptionRule &option : command.Options) help += HelpLine(OptionWords(option), option.Help);
  }
  return help + QStringLiteral("\nExit status:\n") + ExitLines(command.Exits);
}

QString VersionText() {
  return QStringLiteral("lumivatra-cli %1\nbuild %2, Qt %3\n")
      .arg(QString::fromLatin1(kFileVersion), QString::fromLatin1(kBuildId), QString::fromLatin1(qVersion()));
}

QString BashCompletionScript() {
  QStringList globals;
  QStringList valued;  // the options that take the next word as their value
  for (const TGlobalOption &option : GlobalOptions()) {
    globals << option.Rule.Name;
    // Only an option that always takes a value joins valued. The script skips the word after such
    // an option when gathering the verb, and the word after an optional-valued option is not
    // skipped.
    if (!option.Rule.Value.isEmpty() && !option.OptionalValue) valued << option.Rule.Name;
  }
  QStringList firstWords;
  QString verbCases;
  QString groupCases;
  // Two-word verbs first, so "config write " is not taken for the group "config ".
  QList<const TCommand *> commands;
  for (const TCommand &command : Commands()) commands << &command;
  std::stable_sort(commands.begin(), commands.end(), [](const TCommand *a, const TCommand *b) {
    return a->Verb.count(u' ') > b->Verb.count(u' ');
  });
  for (const TCommand *command : commands) {
    QStringList words;
    for (const TOptionRule &option : command->Options) {
      words << option.Name;
      // Command options with a value join valued as well. The contains check keeps a name that
      // several commands share, such as --interval, from appearing twice in the bash pattern.
      if (!option.Value.isEmpty() && !valued.contains(option.Name)) valued << option.Name;
    }
    words << QStringLiteral("--help");
    bool files = false;
    for (const TArgumentRule &argument : command->Arguments) {
      if (argument.Kind == TArgumentKind::File) files = true;
      if (argument.Kind == TArgumentKind::Choice) words << argument.Choices;
      // Each assignment name is offered with =, such as a field name followed by =. The script's
      // last line turns off the trailing space when that is the only match.
      if (argument.Kind == TArgumentKind::Assignment)
        for (const QString &choice : argument.Choices) words << choice + u'=';
    }
    // A case matches when the gathered words begin with the verb and a space, so later arguments
    // still match it. It sets the words to offer and whether file names are offered.
    verbCases += QStringLiteral("    \"%1 \"*) words=\"%2\"; files=%3 ;;\n")
                     .arg(command->Verb, words.join(u' '), files ? QStringLiteral("1") : QStringLiteral("0"));
  }
  for (const TCommand &command : Commands()) {
    const QString first = command.Verb.section(u' ', 0, 0);
    if (!firstWords.contains(first)) firstWords << first;
  }
  for (const QString &first : firstWords) {
    QStringList second;
    for (const TCommand &command : Commands())
      if (command.Verb.startsWith(first + u' ')) second << command.Verb.section(u' ', 1);
    if (!second.isEmpty())
      groupCases += QStringLiteral("    \"%1 \"*) words=\"%2\" ;;\n").arg(first, second.join(u' '));
  }
  const QString profiles = SimulatorProfileNames().join(u' ');
  // %3 joins the valued options with | into one bash pattern. After one of them nothing is
  // offered, and while gathering, its value word is skipped. With no words gathered, the globals
  // and first words are offered; words that match no case offer nothing.
  return QStringLiteral(
             "# bash completion for lumivatra-cli, made from its command table\n"
             "_lumivatra_cli() {\n"
             "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i line=\"\" words=\"\" "
             "files=0\n"
             "  case $prev in\n"
             "    --port) COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
             "    --simulate) COMPREPLY=($(compgen -W \"%1 %2\" -- \"$cur\")); return ;;\n"
             "    %3) return ;;\n"
             "  esac\n"
             "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
             "    case ${COMP_WORDS[i]} in\n"
             "      %3) ((i++)) ;;\n"
             "      --simulate) case \" %1 \" in *\" ${COMP_WORDS[i+1]} \"*) ((i++)) ;; esac ;;\n"
             "      -*) ;;\n"
             "      *) line+=\"${COMP_WORDS[i]} \" ;;\n"
             "    esac\n"
             "  done\n"
             "  case \"$line\" in\n"
             "    \"\") words=\"%4 %2\" ;;\n"
             "%5%6"
             "    *) return ;;\n"
             "  esac\n"
             "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
             "  if ((files)) && [[ $cur != -* ]]; then COMPREPLY+=($(compgen -f -- \"$cur\")); fi\n"
             "  if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then compopt -o nospace; fi\n"
             "}\n"
             "complete -F _lumivatra_cli lumivatra-cli\n")
      .arg(profiles, firstWords.join(u' '), valued.join(u'|'), globals.join(u' '), verbCases, groupCases);
}
