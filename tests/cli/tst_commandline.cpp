// lumivatra-cli's command line, walked through its command table: every command is
// reachable, documented and completed, every mistake is refused before anything is
// opened, and a result prints the same keys in the same order every time.

#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/Output.h"
#include "cli/Run.h"
#include "cli/record/CommandRecord.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

namespace {

// The command line run in this process with stdout and stderr kept.
struct TRun {
  // The whole command line runs in this process during construction; both buffers are opened for
  // writing first so RunCommandLine can write into them.
  explicit TRun(const QStringList &arguments) {
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    status = RunCommandLine(arguments, out, err, false);
  }
  QString output() const { return QString::fromUtf8(out.data()); }
  QString errors() const { return QString::fromUtf8(err.data()); }
  QBuffer out;
  QBuffer err;
  // Overwritten by the constructor with the status RunCommandLine returns.
  TExit status = TExit::Done;
};

// The words of a command line that the table accepts, with a made-up file name.
QStringList SampleWords(const TCommand &command) {
  // A verb of several words, such as "config write", becomes separate words, as a user would type
  // it.
  QStringList words = command.Verb.split(u' ');
  for (const TArgumentRule &argument : command.Arguments) {
    switch (argument.Kind) {
      case TArgumentKind::File:
        words << QStringLiteral("file.csv");
        break;
      case TArgumentKind::Number:
        // The range's maximum is used, so the test also checks that the upper bound is accepted;
        // each Number argument must carry a Range.
        words << QString::number(argument.Range->Maximum);
        break;
      case TArgumentKind::Choice:
        words << argument.Choices.last();
        break;
      case TArgumentKind::Assignment:
        // The first field name with "=1" is used, for example "write-protect=1".
        words << argument.Choices.first() + QStringLiteral("=1");
        break;
    }
  }
  return words;
}

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

 private slots:
  // The table is the one source: the overview, each command's help and the completion
  // name everything a command takes, and the parser accepts what the help shows.
  void everyCommandIsDocumentedCompletedAndParsed() {
    const QString overview = ProgramHelp();
    const QString completion = BashCompletionScript();
    QStringList verbs;
    for (const TCommand &command : Commands()) {
      // A verb listed twice fails with the verb as the message.
      QVERIFY2(!verbs.contains(command.Verb), qPrintable(command.Verb));
      verbs << command.Verb;
      QVERIFY(command.Run);
      // The overview must list each verb on its own line, indented two spaces and followed by a
      // space, for example "\n  identify ".
      QVERIFY(overview.contains(u'\n' + QStringLiteral("  ") + command.Verb + u' '));
      // The completion script must hold a case pattern for each verb, for example "identify "*)
      // with the quotes.
      QVERIFY(completion.contains(u'"' + command.Verb + QStringLiteral(" \"*)")));

      const QString help = CommandHelp(command);
      QVERIFY(help.startsWith(QStringLiteral("Usage: lumivatra-cli [OPTIONS] ") + command.Verb));
      for (const TOptionRule &option : command.Options) {
        QVERIFY2(help.contains(option.Name), qPrintable(command.Verb + u' ' + option.Name));
        QVERIFY(completion.contains(option.Name));
      }
      // Every command may be given a wrong command line and may fail; a recorded one
      // ends with 5 when production mode cannot record it.
      QVERIFY(command.Exits.contains(TExit::Done) && command.Exits.contains(TExit::Usage) &&
              command.Exits.size() > 2);
      // A recorded command must list FileProblem among its exits, the status it ends with when
      // production mode cannot record it.
      if (command.Recorded) QVERIFY2(command.Exits.contains(TExit::FileProblem), qPrintable(command.Verb));
      // Each exit must show in the help as a line of its number, indented two spaces, then spaces,
      // then its escaped meaning up to the newline, for example "\n  4 " followed by NoEncoder's
      // meaning.
      for (const TExit status : command.Exits)
        QVERIFY(help.contains(QRegularExpression(QStringLiteral("\n  %1 +").arg(int(status)) +
                                                 QRegularExpression::escape(ExitMeaning(status)) + u'\n')));

      const TInvocation call = ParseCommandLine(SampleWords(command), Commands());
      QVERIFY2(call.Error.isEmpty(), qPrintable(command.Verb + QStringLiteral(": ") + call.Error));
      // Compared by address, so the parser must return a pointer to the entry inside Commands()
      // itself.
      QCOMPARE(call.Command, &command);
    }
    // Global options are checked only in the overview and the completion, not in each command's
    // help.
    for (const TGlobalOption &option : GlobalOptions()) {
      QVERIFY(overview.contains(option.Rule.Name));
      QVERIFY(completion.contains(option.Rule.Name));
    }
  }

  void commandHelpIsPrintedWithoutConnecting() {
    // The port does not exist, so a Done status shows that help is answered before any port is
    // opened, even though --help follows the command.
    const TRun run({QStringLiteral("--port"), QStringLiteral("/nonexistent/port"), QStringLiteral("config"),
                    QStringLiteral("write"), QStringLiteral("--help")});
    QCOMPARE(run.status, TExit::Done);
    QVERIFY(run.output().startsWith(
        QStringLiteral("Usage: lumivatra-cli [OPTIONS] config write FIELD=VALUE...")));
    QVERIFY(run.output().contains(QStringLiteral("--allow-lock")));
    QVERIFY(run.errors().isEmpty());
  }

  void versionNamesTheBuild() {
    const TRun run({QStringLiteral("--version")});
    QCOMPARE(run.status, TExit::Done);
    // The version line must have four dot-separated numbers, followed by a build line that names
    // Qt.
    QVERIFY(QRegularExpression(QStringLiteral("^lumivatra-cli \\d+\\.\\d+\\.\\d+\\.\\d+\nbuild \\S+, Qt "))
                .match(run.output())
                .hasMatch());
  }

  // Each mistake is a usage error with its reason and the usage; nothing is opened
  // (the port named does not exist, and no error speaks of it).
  void mistakesAreRefusedBeforeAnythingIsOpened_data() {
    QTest::addColumn<QStringList>("arguments");
    // The error column is a part of stderr, not the whole text; the "password" row, for instance,
    // checks only that word.
    QTest::addColumn<QString>("error");
    QTest::newRow("no command") << QStringList{} << "No command given";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "Unknown command \"frobnicate\"";
    QTest::newRow("group alone") << QStringList{"config"} << "config needs one of: read, write, save, apply";
    QTest::newRow("unknown subcommand")
        << QStringList{"usermem", "erase"} << "usermem needs one of: save, load, test";
    QTest::newRow("unknown global option")
        << QStringList{"--verbose", "identify"} << "Unknown option \"--verbose\"";
    QTest::newRow("global option after the command")
        << QStringList{"identify", "--json"} << "--json applies to every command and comes before it";
    QTest::newRow("unknown command option")
        << QStringList{"position", "--rate", "5"} << "position takes no option \"--rate\"";
    QTest::newRow("missing argument") << QStringList{"read-bank"} << "read-bank needs B";
    QTest::newRow("extra argument") << QStringList{"identify", "now"} << "identify takes no argument \"now\"";
    QTest::newRow("number out of range")
        << QStringList{"read-bank", "256"} << "B takes a whole number from 0 to 255, not \"256\"";
    QTest::newRow("not a number") << QStringList{"position", "--count", "ten"}
                                  << "--count takes a whole number from 1 to 1000000, not \"ten\"";
    QTest::newRow("option without its value") << QStringList{"position", "--count"} << "--count needs N";
    QTest::newRow("switch with a value")
        << QStringList{"noise", "--signal-level=1"} << "--signal-level takes no value";
    QTest::newRow("unknown choice") << QStringList{"record", "slow", "x.csv"}
                                    << "MODE is one of fast, detail, super-fast, not \"slow\"";
    QTest::newRow("unknown field") << QStringList{"config", "write", "offset=5"}
                                   << "\"offset\" names no field";
    QTest::newRow("no assignment") << QStringList{"config", "write", "write-protect"}
                                   << "\"write-protect\" is not FIELD=VALUE";
    QTest::newRow("unknown profile") << QStringList{"--simulate=nivux9", "identify"}
                                     << "Unknown simulator profile \"nivux9\"";
    // This row and the next ones depend on the --port that the test prepends to every row: --fw is
    // refused without --simulate, and --simulate conflicts with that --port.
    QTest::newRow("firmware without the simulator")
        << QStringList{"--fw", "2.5.8.1522", "identify"} << "--fw and --part describe the simulated encoder";
    QTest::newRow("bad firmware") << QStringList{"--simulate", "--fw", "2.5", "identify"}
                                  << "--fw needs a version of four numbers";
    QTest::newRow("port and simulator")
        << QStringList{"--simulate", "identify"} << "--port and --simulate exclude each other";
    QTest::newRow("record with a password")
        << QStringList{"--record", "postgresql://line:secret@db/production", "zero"} << "password";
    QTest::newRow("history since no date") << QStringList{"history", "--since", "monday"} << "--since takes";
  }
  void mistakesAreRefusedBeforeAnythingIsOpened() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const TRun run(QStringList{QStringLiteral("--port"), QStringLiteral("/nonexistent/port")} + arguments);
    QCOMPARE(run.status, TExit::Usage);
    QVERIFY2(run.errors().contains(error), qPrintable(run.errors()));
    // Either the full usage or a pointer to --help counts as showing the usage.
    QVERIFY(run.errors().contains(QStringLiteral("Usage: lumivatra-cli")) ||
            run.errors().contains(QStringLiteral("lumivatra-cli --help")));
    // No message starting with the port's path, so no attempt to open the port was reported.
    QVERIFY(!run.errors().contains(QStringLiteral("/nonexistent/port:")));
    // stdout stays empty on every mistake; everything goes to stderr.
    QVERIFY(run.output().isEmpty());
  }

  void simulateTakesOnlyAProfileAsItsValue() {
    // A bare --simulate takes the default profile "nivux", and "identify" is taken as the command
    // and not as a profile, while "dravo" below is taken as the profile.
    const TInvocation plain = ParseCommandLine({"--simulate", "identify"}, Commands());
    QVERIFY(plain.Error.isEmpty());
    QCOMPARE(plain.Global.Profile, QStringLiteral("nivux"));
    QCOMPARE(plain.Command->Verb, QStringLiteral("identify"));
    const TInvocation dravo = ParseCommandLine({"--simulate", "dravo", "--json", "status"}, Commands());
    QVERIFY(dravo.Error.isEmpty());
    QCOMPARE(dravo.Global.Profile, QStringLiteral("dravo"));
    QVERIFY(dravo.Global.Json);
  }

  // The production record's parameters are the command line's, by name and typed.
  void recordParametersFollowTheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariantMap>("parameters");
    // "0x10" is read as hexadecimal 16, and the --allow-lock switch is recorded as true under its
    // name without the dashes.
    QTest::newRow("fields") << QStringList{"config", "write", "position-offset=0x10", "write-protect=198",
                                           "--allow-lock"}
                            << QVariantMap{
                                   {"position-offset", 16}, {"write-protect", 198}, {"allow-lock", true}};
    QTest::newRow("number with its key")
        << QStringList{"power-cycle", "3", "--turning", "--min-delay", "20"}
        << QVariantMap{{"power-ups", 3}, {"turning", true}, {"min-delay", 20}};
    // The --timeout value is recorded exactly as given, as the text "x".
    QTest::newRow("option taken as given") << QStringList{"selfcal", "--arc", "360", "--timeout", "x"}
                                           << QVariantMap{{"arc", 360}, {"timeout", "x"}};
    // A relative file name is recorded resolved against the current directory.
    QTest::newRow("file made absolute")
        << QStringList{"usermem", "load", "user.csv"}
        << QVariantMap{{"file", QDir::current().absoluteFilePath(QStringLiteral("user.csv"))}};
  }
  void recordParametersFollowTheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QVariantMap, parameters);
    const TInvocation call = ParseCommandLine(arguments, Commands());
    // Each row must name a command that the table marks as recorded.
    QVERIFY(call.Command->Recorded);
    const QVariantMap made = RecordParameters(call);
    // A QVariantMap's keys come sorted, so this compares the set of keys, not the order they were
    // given in.
    QCOMPARE(made.keys(), parameters.keys());
    // Values are compared as text, so 16 and "16" match; the value's type is not checked here.
    for (auto value = parameters.cbegin(); value != parameters.cend(); ++value)
      QCOMPARE(made.value(value.key()).toString(), value->toString());
  }

  // Keys keep their order, texts are escaped, and an error is a record too.
  void jsonRecordsKeepTheirKeysInOrder() {
    QBuffer out, err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    // With the third argument true the results come out as JSON lines, as the bytes expected below
    // show.
    TOutput output(out, err, true, false);
    output.print(TRecord(QStringLiteral("port"))
                     .add(QStringLiteral("zeta"), 1)
                     .add(QStringLiteral("alpha"), QStringLiteral("a \"b\"\n"))
                     .add(QStringLiteral("none"), QJsonValue()));
    // fail returns the status it was given, writes an error record with that status's number to
    // stdout and writes the message to stderr.
    QCOMPARE(output.fail(TExit::NoEncoder, QStringLiteral("gone\r\n")), TExit::NoEncoder);
    // Keys keep the order in which they were added, with "record" first, so "zeta" comes before
    // "alpha"; quotes and the newline are escaped, and an empty QJsonValue prints as null.
    QCOMPARE(out.data(),
             QByteArray("{\"record\":\"port\",\"zeta\":1,\"alpha\":\"a \\\"b\\\"\\n\",\"none\":null}\n"
                        "{\"record\":\"error\",\"status\":4,\"message\":\"gone\"}\n"));
    // The message's trailing "\r\n" is dropped from the JSON and becomes a single "\n" on stderr.
    QCOMPARE(err.data(), QByteArray("gone\n"));
  }
};

// With TestRegistry.h included first, this registers the test under the name tst_commandline
// instead of defining main().
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
