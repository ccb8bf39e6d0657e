/*
 * Takes the program from its arguments to an exit status in a fixed order. Help, version and the
 * completion script are printed and end the run at once, and a parse error ends as a usage
 * failure. After that the record location is chosen, the simulator started, the encoder connected,
 * progress and the command record set up, and the command's handler run. Each step that fails
 * returns its status before any later step starts, so a usage error never touches a port.
 */
#include "cli/Run.h"

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Progress.h"
#include "cli/Session.h"
#include "cli/record/CommandRecord.h"
#include "record/RecordLocation.h"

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
  // "history --json" as the production record's readers are used to it.
  TOutput output(out, err, global.Json || call.has(JsonOption), global.Quiet);
  if (!call.Error.isEmpty()) {
    const QString usage = call.Command != nullptr
                              ? QStringLiteral("Usage: ") + CommandUsage(*call.Command)
                              : QStringLiteral("lumivatra-cli --help lists the commands.");
    return output.fail(TExit::Usage, call.Error + u'\n' + usage);
  }
  // Only reached when Error is empty, and the dereference takes the parser to have set Command in
  // that case.
  const TCommand &command = *call.Command;
  TRecordLocationParse record;
  if (command.Recorded || command.Needs == TNeeds::Record) {
    record = ChooseRecordLocation(global.RecordLocation);
    if (!record.Error.isEmpty()) return output.fail(TExit::Usage, record.Error);
  }

  TSession session;
  if (const TExit started = StartSimulatorIfAsked(global, session, output); started != TExit::Done)
    return started;
  if (command.Needs == TNeeds::Encoder)
    if (const TExit connected = ConnectEncoder(global, session, output); connected != TExit::Done)
      return connected;
  // The bar is drawn only on a terminal and never with --quiet.
  TProgress progress(err, errIsTerminal && !global.Quiet);
  TCommandRecord recorded(record.Location, global.RequireRecord, output);
  if (command.Recorded && !recorded.start(*command.Recorded, session, RecordParameters(call)))
    return TExit::FileProblem;
  TCommandRun run{call, output, progress, session, recorded};
  const TExit status = command.Run(run);
  // The bar is cleared before the record is completed, and complete learns whether Ctrl+C asked
  // the command to stop.
  progress.finish();
  return recorded.complete(status, TProgress::StopRequested());
}
