// The program's own command-line options and what is left for the window.

#include "logic/shell/StartOptions.h"

#include <QTest>

// Each test hands ParseStartOptions a hand-built argument list and a list of known profile names,
// then checks fields of the returned TStartOptions. An error is only checked for being empty or
// not, except where its text must name the rejected option.
class TestStartOptions : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void simulatedEncoder();
  void unknownOptionIsNamed();
  void paths_data();
  void paths();
  void versionAndHelp_data();
  void versionAndHelp();
  void recordOptions_data();
  void recordOptions();
};

// Every row is parsed with the known profiles nivux, dravo and zt. With no profile word the
// expected profile is nivux, and with no --quit-after the expected delay is 8000 ms.
void TestStartOptions::parse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("simulate");
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("screenshot");
  QTest::addColumn<int>("quitAfter");
  QTest::addColumn<QStringList>("parameters");
  QTest::addColumn<bool>("error");

  const QStringList none;
  // An empty list gives the defaults without error, so starting with no arguments is valid.
  QTest::newRow("nothing") << none << false << "nivux"
                           << "" << 8000 << none << false;
  QTest::newRow("default profile") << QStringList{"--simulate"} << true << "nivux"
                                   << "" << 8000 << none << false;
  // A word after --simulate that names a known profile is taken as the profile, while a leftover
  // switch such as /PROIZVODNJA is passed on unchanged in Parameters.
  QTest::newRow("profile, switch kept first")
      << QStringList{"--simulate", "dravo", "/PROIZVODNJA"} << true << "dravo"
      << "" << 8000 << QStringList{"/PROIZVODNJA"} << false;
  // Profile matching is exact: /proizvodnja is no profile name, so the profile stays nivux and the
  // word is left as a parameter.
  QTest::newRow("switch is not a profile") << QStringList{"--simulate", "/proizvodnja"} << true << "nivux"
                                           << "" << 8000 << QStringList{"/proizvodnja"} << false;
  // Position does not matter: a switch before --simulate is still kept, and zt after --simulate
  // still becomes the profile.
  QTest::newRow("switch before the option") << QStringList{"/PROIZVODNJA", "--simulate", "zt"} << true << "zt"
                                            << "" << 8000 << QStringList{"/PROIZVODNJA"} << false;
  // --quit-after replaces the 8000 ms default, here with 3000.
  QTest::newRow("screenshot") << QStringList{"--simulate", "--screenshot", "shot.png", "--quit-after", "3000"}
                              << true << "nivux"
                              << "shot.png" << 3000 << none << false;
  // An unknown word after --simulate is still stored as the profile, but the error is set as well.
  QTest::newRow("unknown profile") << QStringList{"--simulate", "bogus"} << true << "bogus"
                                   << "" << 8000 << none << true;
  // An option that needs a value fails when the list ends there, and the screenshot file stays
  // empty.
  QTest::newRow("screenshot without file") << QStringList{"--screenshot"} << false << "nivux"
                                           << "" << 8000 << none << true;
  QTest::newRow("simulated firmware and part number")
      << QStringList{"--simulate", "nivux", "--fw", "2.5.8.1522", "--part", "QD049-R06-MT12-ST19"} << true
      << "nivux"
      << "" << 8000 << none << false;
  // The firmware text must have four dot-separated numbers, as in 2.5.8.1522; three numbers are
  // refused.
  QTest::newRow("firmware of three numbers") << QStringList{"--simulate", "--fw", "2.5.8"} << true << "nivux"
                                             << "" << 8000 << none << true;
  // --part is only accepted together with --simulate.
  QTest::newRow("part number without a simulator") << QStringList{"--part", "QD049"} << false << "nivux"
                                                   << "" << 8000 << none << true;
  // A delay that is not a number sets the error and leaves QuitAfterMs at 0, not at the 8000
  // default.
  QTest::newRow("bad time") << QStringList{"--quit-after", "soon"} << false << "nivux"
                            << "" << 0 << none << true;
  // A mistyped option must not start the window as if it were not there.
  QTest::newRow("unknown option") << QStringList{"--frobnicate"} << false << "nivux"
                                  << "" << 8000 << none << true;
  // The misspelt option is reported rather than read as --simulate, so Simulate stays false and
  // dravo, no longer taken as a profile, is left in Parameters.
  QTest::newRow("misspelt option") << QStringList{"--simulat", "dravo"} << false << "nivux"
                                   << "" << 8000 << QStringList{"dravo"} << true;
  // An unknown option is refused in the --name=value form too.
  QTest::newRow("unknown option with a value") << QStringList{"--frobnicate=3"} << false << "nivux"
                                               << "" << 8000 << none << true;
  // Other parameters stay ignored, and Qt's own options are Qt's.
  QTest::newRow("other parameters") << QStringList{"/other", "word", "-x", "--"} << false << "nivux"
                                    << "" << 8000 << QStringList{"/other", "word", "-x", "--"} << false;
  // Qt's options, with a separate value or joined by =, pass through in Parameters in their order
  // and raise no error, unlike --frobnicate.
  QTest::newRow("Qt's options") << QStringList{"--platform", "offscreen", "--style=fusion", "-reverse"}
                                << false << "nivux"
                                << "" << 8000
                                << QStringList{"--platform", "offscreen", "--style=fusion", "-reverse"}
                                << false;
}

// QTEST compares each field with the column of the current row named by its second argument.
void TestStartOptions::parse() {
  QFETCH(QStringList, arguments);
  const TStartOptions options = ParseStartOptions(arguments, {"nivux", "dravo", "zt"});
  QTEST(options.Simulate, "simulate");
  QTEST(options.Profile, "profile");
  QTEST(options.ScreenshotFile, "screenshot");
  QTEST(options.QuitAfterMs, "quitAfter");
  QTEST(options.Parameters, "parameters");
  QTEST(!options.Error.isEmpty(), "error");
}

// The firmware and part texts must be kept exactly as given; parse() does not compare these
// fields.
void TestStartOptions::simulatedEncoder() {
  const TStartOptions options =
      ParseStartOptions({"--simulate", "--fw", "2.5.8.1522", "--part", "QD049-R06-MT12-ST19"}, {"nivux"});
  QCOMPARE(options.Firmware, QStringLiteral("2.5.8.1522"));
  QCOMPARE(options.PartNumber, QStringLiteral("QD049-R06-MT12-ST19"));
}

// The error text must contain the option as typed, here --simulat, so the user sees which word was
// wrong.
void TestStartOptions::unknownOptionIsNamed() {
  const TStartOptions options = ParseStartOptions({"--simulat"}, {"nivux"});
  QVERIFY(options.Error.contains(QLatin1String("--simulat")));
}

// --port and --log-file take the next argument as a path; each row is parsed with nivux as the
// only profile.
void TestStartOptions::paths_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("port");
  QTest::addColumn<QString>("logFile");
  QTest::addColumn<bool>("error");
  QTest::newRow("port") << QStringList{"--port", "/dev/ttyACM3", "/PROIZVODNJA"} << "/dev/ttyACM3"
                        << "" << false;
  QTest::newRow("log file") << QStringList{"--log-file", "run.log"} << ""
                            << "run.log" << false;
  // Paths are taken whole, blanks included, and both options may follow --simulate in either
  // order.
  QTest::newRow("both, with the simulator")
      << QStringList{"--simulate", "--log-file", "/tmp/a b.log", "--port", "/tmp/u380"} << "/tmp/u380"
      << "/tmp/a b.log" << false;
  // A path option at the end of the list is an error and leaves its field empty.
  QTest::newRow("port without path") << QStringList{"--port"} << ""
                                     << "" << true;
  QTest::newRow("log file without path") << QStringList{"--log-file"} << ""
                                         << "" << true;
  // A word that is itself an option is not taken as the path, so --port --simulate fails instead
  // of setting the port to --simulate.
  QTest::newRow("an option is no path") << QStringList{"--port", "--simulate"} << ""
                                        << "" << true;
}

void TestStartOptions::paths() {
  QFETCH(QStringList, arguments);
  const TStartOptions options = ParseStartOptions(arguments, {"nivux"});
  QTEST(options.Port, "port");
  QTEST(options.LogFile, "logFile");
  QTEST(!options.Error.isEmpty(), "error");
}

// --version and --help set separate flags, and -h is the short form of --help.
void TestStartOptions::versionAndHelp_data() {
  QTest::addColumn<QString>("argument");
  QTest::addColumn<bool>("version");
  QTest::addColumn<bool>("help");
  QTest::newRow("--version") << "--version" << true << false;
  QTest::newRow("--help") << "--help" << false << true;
  QTest::newRow("-h") << "-h" << false << true;
}

// None of these words counts as an error.
void TestStartOptions::versionAndHelp() {
  QFETCH(QString, argument);
  const TStartOptions options = ParseStartOptions({argument}, {"nivux"});
  QTEST(options.Version, "version");
  QTEST(options.Help, "help");
  QVERIFY(options.Error.isEmpty());
  // The second argument of StartOptionsHelp is the default record location; the help must show it
  // after "else " and end that line with a newline.
  const QString help = StartOptionsHelp({"nivux"}, "/home/u/.local/share/Lumivatra/lumivatra-record.sqlite");
  QVERIFY(help.contains(QLatin1String("--version")));
  QVERIFY(help.contains(QLatin1String("else /home/u/.local/share/Lumivatra/lumivatra-record.sqlite\n")));
}

// --record takes the next word as the location, which may be a file path or a database address.
void TestStartOptions::recordOptions_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("location");
  QTest::addColumn<bool>("required");
  QTest::addColumn<QStringList>("parameters");
  QTest::addColumn<bool>("error");
  // Without --record the location is empty and RequireRecord is false.
  QTest::newRow("none") << QStringList{"/PROIZVODNJA"} << "" << false << QStringList{"/PROIZVODNJA"} << false;
  QTest::newRow("file, switch kept first")
      << QStringList{"--record", "/srv/r.sqlite", "/PROIZVODNJA"} << "/srv/r.sqlite" << false
      << QStringList{"/PROIZVODNJA"} << false;
  // --require-record takes no value; it only sets RequireRecord, here alongside --record.
  QTest::newRow("required, with an address")
      << QStringList{"--require-record", "--record", "postgresql://line@db/production"}
      << "postgresql://line@db/production" << true << QStringList{} << false;
  // --record without a location is an error.
  QTest::newRow("no location") << QStringList{"--record"} << "" << false << QStringList{} << true;
}

void TestStartOptions::recordOptions() {
  QFETCH(QStringList, arguments);
  const TStartOptions options = ParseStartOptions(arguments, {"nivux"});
  QTEST(options.RecordLocation, "location");
  QTEST(options.RequireRecord, "required");
  QTEST(options.Parameters, "parameters");
  QTEST(!options.Error.isEmpty(), "error");
}

// QTEST_APPLESS_MAIN runs the slots without creating an application object. The moc include is
// needed because the class uses Q_OBJECT inside this .cpp file.
QTEST_APPLESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
