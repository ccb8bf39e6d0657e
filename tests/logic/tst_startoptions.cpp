// The program's own command-line options and what is left for the window.

#include "app/StartOptions.h"

#include <QTest>

class TestStartOptions : public QObject {
  Q_OBJECT

 private slots:
  void parse_data();
  void parse();
  void simulatedEncoder();
};

void TestStartOptions::parse_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("simulate");
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("screenshot");
  QTest::addColumn<int>("quitAfter");
  QTest::addColumn<QStringList>("parameters");
  QTest::addColumn<bool>("error");

  const QStringList none;
  QTest::newRow("nothing") << none << false << "nivux"
                           << "" << 8000 << none << false;
  QTest::newRow("default profile") << QStringList{"--simulate"} << true << "nivux"
                                   << "" << 8000 << none << false;
  QTest::newRow("profile, switch kept first")
      << QStringList{"--simulate", "dravo", "/PROIZVODNJA"} << true << "dravo"
      << "" << 8000 << QStringList{"/PROIZVODNJA"} << false;
  QTest::newRow("switch is not a profile") << QStringList{"--simulate", "/proizvodnja"} << true << "nivux"
                                           << "" << 8000 << QStringList{"/proizvodnja"} << false;
  QTest::newRow("switch before the option") << QStringList{"/PROIZVODNJA", "--simulate", "zt"} << true << "zt"
                                            << "" << 8000 << QStringList{"/PROIZVODNJA"} << false;
  QTest::newRow("screenshot") << QStringList{"--simulate", "--screenshot", "shot.png", "--quit-after", "3000"}
                              << true << "nivux"
                              << "shot.png" << 3000 << none << false;
  QTest::newRow("unknown profile") << QStringList{"--simulate", "bogus"} << true << "bogus"
                                   << "" << 8000 << none << true;
  QTest::newRow("screenshot without file") << QStringList{"--screenshot"} << false << "nivux"
                                           << "" << 8000 << none << true;
  QTest::newRow("simulated firmware and part number")
      << QStringList{"--simulate", "nivux", "--fw", "2.5.8.1522", "--part", "QD049-R06-MT12-ST19"} << true
      << "nivux"
      << "" << 8000 << none << false;
  QTest::newRow("firmware of three numbers") << QStringList{"--simulate", "--fw", "2.5.8"} << true << "nivux"
                                             << "" << 8000 << none << true;
  QTest::newRow("part number without a simulator") << QStringList{"--part", "QD049"} << false << "nivux"
                                                   << "" << 8000 << none << true;
  QTest::newRow("bad time") << QStringList{"--quit-after", "soon"} << false << "nivux"
                            << "" << 0 << none << true;
}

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

void TestStartOptions::simulatedEncoder() {
  const TStartOptions options =
      ParseStartOptions({"--simulate", "--fw", "2.5.8.1522", "--part", "QD049-R06-MT12-ST19"}, {"nivux"});
  QCOMPARE(options.Firmware, QStringLiteral("2.5.8.1522"));
  QCOMPARE(options.PartNumber, QStringLiteral("QD049-R06-MT12-ST19"));
}

QTEST_APPLESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
