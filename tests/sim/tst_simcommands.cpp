// The interface's command and reply forms, fed as the pty server feeds them.
#include "SimTalk.h"

#include <QRegularExpression>
#include <QtTest>

class TestSimCommands : public QObject {
  Q_OBJECT
 private slots:
  void replies_data();
  void replies();
  void versionTexts();
  void replyFaults();
  void encoderComesAndGoes();
  void supplyAndBoot();
  void powerUpJump_data();
  void powerUpJump();
};

void TestSimCommands::replies_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");  // regular expression over all replies

  const QString any = QStringLiteral("[^\\r]+\\r");
  QTest::newRow("read one") << "nivux"
                            << "R01:066"
                            << "0:00:62\\r";
  QTest::newRow("read fixed block") << "nivux"
                                    << "R64:064"
                                    << "0:00:002862[0-9A-F]{122}\\r";
  QTest::newRow("read at bank end") << "nivux"
                                    << "R04:126"
                                    << "1:02:564B0000\\r";
  QTest::newRow("read last register") << "nivux"
                                      << "R01:127"
                                      << "0:00:4B\\r";
  QTest::newRow("read address > 127") << "nivux"
                                      << "R01:128"
                                      << "2\\r";
  QTest::newRow("read count > 64") << "nivux"
                                   << "R65:000"
                                   << "2\\r";
  QTest::newRow("read count 0") << "nivux"
                                << "R00:000"
                                << "2\\r";
  QTest::newRow("write") << "nivux"
                         << "Ws183:072"
                         << "0\\r";
  QTest::newRow("write read-only") << "nivux"
                                   << "Ws001:066"
                                   << "1\\r";
  QTest::newRow("write data sheet") << "nivux"
                                    << "Ws040:064Ws001:000"
                                    << "0\\r1\\r";
  QTest::newRow("write address > 127") << "nivux"
                                       << "Ws001:200"
                                       << "2\\r";
  QTest::newRow("write value > 255") << "nivux"
                                     << "Ws256:072"
                                     << "Error\\r";
  QTest::newRow("fill") << "nivux"
                        << "Wbf63:255"
                        << "0\\r";
  QTest::newRow("fill index > 63") << "nivux"
                                   << "Wbf64:001"
                                   << "1\\r";
  QTest::newRow("fill value > 255") << "nivux"
                                    << "Wbf00:256"
                                    << "1\\r";
  QTest::newRow("fill and commit") << "nivux"
                                   << "Wbf00:183Wcn01:072R01:072"
                                   << "0\\r0:00\\r0:00:B7\\r";
  QTest::newRow("commit read-only") << "nivux"
                                    << "Wcn01:066"
                                    << "1\\r";
  QTest::newRow("commit past the end") << "nivux"
                                       << "Wcn04:126"
                                       << "1\\r";
  QTest::newRow("commit address > 127") << "nivux"
                                        << "Wcn01:128"
                                        << "3\\r";
  QTest::newRow("commit length > 64") << "nivux"
                                      << "Wcn65:000"
                                      << "3\\r";
  QTest::newRow("commit length 0") << "nivux"
                                   << "Wcn00:000"
                                   << "3\\r";
  QTest::newRow("position") << "nivux"
                            << "4"
                            << "[0-9A-F]{16}\\r";
  QTest::newRow("status i") << "nivux"
                            << "i"
                            << "84:20[^\\r]*\\r";
  QTest::newRow("status texts") << "nivux"
                                << "mbetsr" << any.repeated(6);
  QTest::newRow("supply texts") << "nivux"
                                << "FN" << any.repeated(2);
  QTest::newRow("data length") << "nivux"
                               << "B8" << any;
  QTest::newRow("data length 9") << "nivux"
                                 << "B9"
                                 << "Error\\r";
  QTest::newRow("frequency") << "nivux"
                             << "M30" << any;
  QTest::newRow("frequency 31") << "nivux"
                                << "M31"
                                << "Error\\r";
  QTest::newRow("unknown byte") << "nivux"
                                << "x"
                                << "Error\\r";
  QTest::newRow("broken form resumes") << "nivux"
                                       << "R0vR01:066"
                                       << "Error\\rU380-4K[^\\r]*\\r0:00:62\\r";
  QTest::newRow("line ends skipped") << "nivux"
                                     << "\r\nR01:066\r\n"
                                     << "0:00:62\\r";
  QTest::newRow("back to back") << "nivux"
                                << "vR01:0664"
                                << "U380-4K[^\\r]*\\r0:00:62\\r[0-9A-F]{16}\\r";

  QTest::newRow("no encoder: position") << "none"
                                        << "4"
                                        << "TIMEOUT\\r";
  QTest::newRow("no encoder: read") << "none"
                                    << "R01:066"
                                    << "3\\r";
  QTest::newRow("no encoder: write") << "none"
                                     << "Ws183:072"
                                     << "3\\r";
  QTest::newRow("no encoder: fill, commit") << "none"
                                            << "Wbf00:001Wcn01:072"
                                            << "0\\r4\\r";
  QTest::newRow("no encoder: line") << "none"
                                    << "i"
                                    << "(?!84:20)[^\\r]+\\r";
}

void TestSimCommands::replies() {
  QFETCH(QString, profile);
  QFETCH(QString, input);
  QFETCH(QString, expected);
  const QRegularExpression pattern(QRegularExpression::anchoredPattern(expected));
  for (const bool bytewise : {false, true}) {
    sim::Model model(profile.toStdString());
    const QString replies = QString::fromStdString(talk(model, input.toStdString(), bytewise));
    QVERIFY2(pattern.match(replies).hasMatch(),
             qPrintable(replies.toHtmlEscaped() + (bytewise ? " (byte by byte)" : "")));
  }
}

void TestSimCommands::versionTexts() {
  sim::Model model;
  const std::string current = talk(model, "v");
  QVERIFY(current.rfind("U380-4K", 0) == 0);
  QVERIFY(current.find("0.02") == std::string::npos);
  model.setFaults({.oldInterfaceVersion = true});
  const std::string old = talk(model, "v");
  QVERIFY(old.rfind("U380-4K", 0) == 0);
  QVERIFY(old.find("0.02") != std::string::npos);
}

// Dropped and garbled replies, repeatable with the seed.
void TestSimCommands::replyFaults() {
  const sim::Command read{sim::Command::Kind::Read, 1, 0x42};
  sim::Model dropping("nivux", 1, sim::Faults{.dropEveryNth = 3});
  std::string pattern;
  for (int i = 0; i < 6; ++i) pattern += dropping.respond(read) ? 'R' : '-';
  QCOMPARE(pattern, std::string("RR-RR-"));
  sim::Model once("nivux", 1, sim::Faults{.dropReplyAt = 2});
  pattern.clear();
  for (int i = 0; i < 4; ++i) pattern += once.respond(read) ? 'R' : '-';
  QCOMPARE(pattern, std::string("R-RR"));

  // A reply lost on its way back: the command was carried out all the same.
  sim::Model silentSave("nivux", 1, sim::Faults{.dropReplyTo = "Ws077:005"});
  QVERIFY(!silentSave.respond({sim::Command::Kind::Write, 77, 5, 0, "Ws077:005"}));
  QCOMPARE(silentSave.reg(0, 5), std::uint8_t(77));
  QVERIFY(silentSave.respond({sim::Command::Kind::Write, 78, 5, 0, "Ws078:005"}));

  const auto garbled = [&](std::uint64_t seed) {
    sim::Model model("nivux", seed, sim::Faults{.garbageProbability = 0.5});
    std::vector<std::string> replies;
    for (int i = 0; i < 40; ++i) replies.push_back(*model.respond(read));
    return replies;
  };
  const std::vector<std::string> replies = garbled(5);
  QCOMPARE(replies, garbled(5));
  const auto bad =
      std::count_if(replies.begin(), replies.end(), [](const std::string &r) { return r != "0:00:62\r"; });
  QVERIFY(bad > 0 && bad < 40);
  for (const std::string &reply : replies) QCOMPARE(reply.back(), '\r');
}

void TestSimCommands::encoderComesAndGoes() {
  sim::Model model("none");
  model.setFaults({.frameWarning = true});  // other faults leave the missing encoder missing
  QCOMPARE(talk(model, "4"), std::string("TIMEOUT\r"));
  model.setEncoderPresent(true);
  QCOMPARE(talk(model, "R01:066"), std::string("0:00:62\r"));
  model.setFaults({.encoderAbsent = true});
  QCOMPARE(talk(model, "R01:066"), std::string("3\r"));
}

// Switched off, the encoder answers nothing; switched on, it boots for a moment during
// which the interface replies as for an absent encoder, then it is where it was.
void TestSimCommands::supplyAndBoot() {
  SimEncoder e("nivux");
  e.model.setPosition(3, 1000);
  const std::string frame = e("4");
  QCOMPARE(e("F4R01:066Ws001:064i"), std::string("Encoder power OFF\rTIMEOUT\r3\r3\r80:00 no slave\r"));
  QCOMPARE(e("N4R01:066Ws001:064Wcn01:064i"),
           std::string("Encoder power ON\rTIMEOUT\r3\r3\r4\r80:00 no slave\r"));
  QVERIFY(e.model.booting());
  e.now += sim::Model::kDefaultBootDelayMs / 1000.0 - 0.001;
  QCOMPARE(e("R01:066"), std::string("3\r"));
  e.now += 0.002;
  QCOMPARE(e("R01:066"), std::string("0:00:62\r"));
  QCOMPARE(e("4"), frame);                                              // same shaft, same offset
  QCOMPARE(e("NR01:066"), std::string("Encoder power ON\r0:00:62\r"));  // already on: no restart
  QCOMPARE(e.model.powerUps(), 1);

  e.model.setBootDelayMs(500);
  e.powerCycle();  // the program's 200 ms are too short now
  QCOMPARE(e("R01:066"), std::string("3\r"));
  e.now += 0.3;
  QCOMPARE(e("R01:066"), std::string("0:00:62\r"));
}

void TestSimCommands::powerUpJump_data() {
  QTest::addColumn<double>("probability");
  QTest::addColumn<QString>("jumps");  // per power-up: J jumped, - in place
  QTest::newRow("once") << 0.0 << "J---";
  QTest::newRow("always") << 1.0 << "JJJJ";
  QTest::newRow("never") << 1e-12 << "----";
}

// A power-up may misread the position by the injected count until the next power-up.
void TestSimCommands::powerUpJump() {
  QFETCH(double, probability);
  QFETCH(QString, jumps);
  SimEncoder e("nivux", {.powerUpJumpCounts = -5000, .powerUpJumpProbability = probability});
  e.model.setPosition(2, 100000);
  QString seen;
  for (int i = 0; i < jumps.size(); ++i) {
    e.powerCycle();
    const std::int64_t counts = e.model.multiturn() * (1 << 19) + std::int64_t(e.model.singleturn());
    QVERIFY(counts == 2 * (1 << 19) + 100000 || counts == 2 * (1 << 19) + 95000);
    seen += counts == 2 * (1 << 19) + 100000 ? '-' : 'J';
  }
  QCOMPARE(seen, jumps);
}

QTEST_APPLESS_MAIN(TestSimCommands)
#include "tst_simcommands.moc"
