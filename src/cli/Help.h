#pragma once

// The texts lumivatra-cli prints about itself, made from the command table and the
// global options: the help (in the shape help2man makes a man page from), each
// command's help, the version and the bash completion script.

#include <QString>

struct TCommand;

QString ProgramHelp();
QString CommandHelp(const TCommand &command);
// The usage line of a command, as its help and its usage errors show it.
QString CommandUsage(const TCommand &command);
QString VersionText();
QString BashCompletionScript();
