#include "cli/Run.h"

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Session.h"

#include <QIODevice>

TExit RunCommandLine(const QStringList &arguments, QIODevice &out, QIODevice &err, bool errIsTerminal) {
  const TInvocation call = ParseCommandLine(arguments, Commands());
  const TGlobalSettings &global = call.Global;
  if (global.Help || call.CommandHelp) {
    out.write(
        (call.Command != nullptr && call.CommandHelp ? CommandHelp(*call.Command) : ProgramHelp()).toUtf8());
    return TExit::Done;
  }
  if (global.Version) {
    out.write(VersionText().toUtf8());
    return TExit::Done;
  }
  if (global.BashCompletion) {
    out.write(BashCompletionScript().toUtf8());
    return TExit::Done;
  }
  TOutput output(out, err, global.Json, global.Quiet);
  if (!call.Error.isEmpty()) {
    const QString usage = call.Command != nullptr
                              ? QStringLiteral("Usage: ") + CommandUsage(*call.Command)
                              : QStringLiteral("lumivatra-cli --help lists the commands.");
    return output.fail(TExit::Usage, call.Error + u'\n' + usage);
  }

  TSession session;
  if (const TExit started = StartSimulatorIfAsked(global, session, output); started != TExit::Done)
    return started;
  if (call.Command->Needs == TNeeds::Encoder)
    if (const TExit connected = ConnectEncoder(global, session, output); connected != TExit::Done)
      return connected;
  TProgress progress(err, errIsTerminal && !global.Quiet);
  TCommandRun run{call, output, progress, session};
  return call.Command->Run(run);
}
