// u380-sim's command line: every option reaches the Options the server is built from.
#include "sim/CommandLine.h"

#include <QtTest>

class TestSimOptions : public QObject {
  Q_OBJECT
 private slots:
  void encoderOptions();
  void faultOptions();
  void refused_data();
  void refused();
  void helpNamesEveryOption();
};

void TestSimOptions::encoderOptions() {
  // Every encoder option appears once. --single-turn and --selfcal-user-map take no value. Values
  // that start with a minus sign, such as -6.5 after --rpm, are taken as values rather than as
  // options.
  const sim::CommandLine line = sim::parse_command_line({"--profile",
                                                         "nivux-b2",
                                                         "--fw",
                                                         "4.1.0.70000",
                                                         "--part",
                                                         "NU115-B2",
                                                         "--last-bank",
                                                         "127",
                                                         "--single-turn",
                                                         "--boot-ms",
                                                         "250",
                                                         "--rpm",
                                                         "-6.5",
                                                         "--noise",
                                                         "2",
                                                         "--tilt",
                                                         "-12.5",
                                                         "--selfcal-seconds",
                                                         "30",
                                                         "--selfcal-result",
                                                         "radial-displacement",
                                                         "--selfcal-user-map",
                                                         "--eccentricity",
                                                         "20",
                                                         "--eccentricity-angle",
                                                         "123",
                                                         "--radial-shift",
                                                         "-10",
                                                         "--log",
                                                         "/tmp/x.log",
                                                         "--seed",
                                                         "9"});
  // An empty error string means the whole list was accepted, so the option fields below can be
  // checked.
  QCOMPARE(line.error, std::string());
  const sim::Options &o = line.options;
  QCOMPARE(o.profile, std::string("nivux-b2"));
  // The --fw text A.B.C.D fills the four firmware fields in order: 4.1.0.70000 gives 4, 1, 0 and
  // 70000.
  QVERIFY(o.variant.firmware == (sim::Firmware{4, 1, 0, 70000}));
  // Part number and last bank are optional fields. The value_or fallbacks differ from the expected
  // values, so a field left unset fails the comparison.
  QCOMPARE(o.variant.partNumber.value_or(""), std::string("NU115-B2"));
  QCOMPARE(o.variant.lastBank.value_or(0), 127);
  QVERIFY(o.variant.singleturnOnly);
  QCOMPARE(o.bootDelayMs, 250u);
  QCOMPARE(o.shaftRpm, -6.5);
  QCOMPARE(o.positionNoise, 2.0);
  QCOMPARE(o.sensorTilt, -12.5);
  QCOMPARE(o.selfCalibration.seconds, 30.0);
  QVERIFY(o.selfCalibration.outcome == sim::SelfCalOutcome::RadialDisplacement);
  QVERIFY(o.selfCalibration.userErrorMap);
  QCOMPARE(o.selfCalibration.eccentricityUm, 20.0);
  QCOMPARE(o.selfCalibration.eccentricityAngleDeg, 123.0);
  QCOMPARE(o.selfCalibration.radialShiftUm, -10.0);
  QCOMPARE(o.logPath, std::string("/tmp/x.log"));
  QCOMPARE(o.seed, 9ULL);
}

void TestSimOptions::faultOptions() {
  // Fault flags without values mix with valued options in any order. --stuck-cell takes a bank and
  // an address joined by a colon, and --drop-reply-to keeps its value as plain text.
  const sim::CommandLine line = sim::parse_command_line(
      {"--jump", "-500", "--jump-chance", "0.25", "--bad-eds-common", "--bad-eds-profile", "--stuck-cell",
       "50:7", "--lose-user-save", "--hard-fault", "--drop-every", "5", "--drop-reply", "70", "--absent",
       "--drop-reply-to", "Ws099:073"});
  QCOMPARE(line.error, std::string());
  const sim::Faults &f = line.options.faults;
  QCOMPARE(f.powerUpJumpCounts, -500LL);
  QCOMPARE(f.powerUpJumpProbability, 0.25);
  QVERIFY(f.badEdsCommonChecksum && f.badEdsProfileChecksum && f.userSaveLost && f.hardFaultRecorded);
  // The value 50:7 splits at the colon into bank 50 and address 7.
  QCOMPARE(f.stuckCellBank, 50);
  QCOMPARE(f.stuckCellAddress, 7);
  QCOMPARE(f.dropEveryNth, 5u);
  QCOMPARE(f.dropReplyAt, 70u);
  QVERIFY(f.encoderAbsent);
  QCOMPARE(f.dropReplyTo, std::string("Ws099:073"));
}

void TestSimOptions::refused_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QString>("error");
  // Each row pairs an argument list with the exact error text, so any change of wording in the
  // parser must be mirrored here.
  QTest::newRow("unknown option") << QStringList{"--nosuch"} << "unknown option --nosuch (see --help)";
  // When an option's value is missing at the end of the list, the error names the form the value
  // must take.
  QTest::newRow("missing value") << QStringList{"--fw"} << "--fw needs A.B.C.D";
  // Only a full four-part firmware is taken; three parts are refused with the value quoted back.
  QTest::newRow("three version numbers") << QStringList{"--fw", "2.5.8"} << "bad value for --fw: 2.5.8";
  QTest::newRow("not a number") << QStringList{"--rpm", "fast"} << "bad value for --rpm: fast";
  // A number followed by text is refused whole rather than read up to the first non-digit.
  QTest::newRow("trailing text") << QStringList{"--boot-ms", "40ms"} << "bad value for --boot-ms: 40ms";
  QTest::newRow("unknown result") << QStringList{"--selfcal-result", "fine"}
                                  << "bad value for --selfcal-result: fine";
  QTest::newRow("cell without address")
      << QStringList{"--stuck-cell", "50"} << "bad value for --stuck-cell: 50";
  // Address 64 lies past the 64 registers of a bank, so the pair is refused even though both parts
  // are numbers.
  QTest::newRow("cell beyond the bank")
      << QStringList{"--stuck-cell", "50:64"} << "bad value for --stuck-cell: 50:64";
}

void TestSimOptions::refused() {
  QFETCH(QStringList, arguments);
  QFETCH(QString, error);
  std::vector<std::string> list;
  // parse_command_line takes std::string values, so the Qt test data is converted one argument at
  // a time.
  for (const QString &argument : arguments) list.push_back(argument.toStdString());
  QCOMPARE(QString::fromStdString(sim::parse_command_line(list).error), error);
}

void TestSimOptions::helpNamesEveryOption() {
  // --help placed after other options still sets the help flag, even with a valued option before
  // it.
  QVERIFY(sim::parse_command_line({"--rpm", "5", "--help"}).help);
  const std::string help = sim::command_line_help();
  // Besides option names, the list holds two value names, so the help text must also list accepted
  // values.
  for (const char *name : {"--fw", "--part", "--last-bank", "--single-turn", "--boot-ms", "--jump", "--tilt",
                           "--selfcal-result", "--stuck-cell", "--log", "nivux-map4", "arc-out-of-range"})
    QVERIFY2(help.find(name) != std::string::npos, name);
}

QTEST_APPLESS_MAIN(TestSimOptions)
#include "tst_simoptions.moc"
