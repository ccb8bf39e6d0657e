// Family pages revealed for an encoder of another family: the page says so, holds its
// controls and reads and decodes nothing; a page of the encoder's own family works.

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QtTest>

#include "SimulatedWindow.h"
#include "operations/SimInspection.h"

// Both tests start from a clean exchange log after identification, so only the commands caused by
// the page switch or the click are counted.
class TestPageFamilies : public QObject {
  Q_OBJECT

 private slots:
  void foreignPageReadsNothing_data();
  void foreignPageReadsNothing();
  void debugUnlockSendsNothingToAnotherFamily();
};

// Columns: the simulator profile, the objectName of the page revealed, the family text the notice
// must name, and the connected encoder's family. An empty "served" column marks the encoder's own
// page.
void TestPageFamilies::foreignPageReadsNothing_data() {
  QTest::addColumn<QString>("profile");
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("served");  // empty: the page serves the encoder
  QTest::addColumn<QString>("family");
  QTest::addRow("NivUX encoder, Dravo Status") << "nivux"
                                               << "tabDravoStatus"
                                               << "Dravo"
                                               << "NivUX";
  QTest::addRow("NivUX encoder, Dravo Config") << "nivux"
                                               << "tabDravoConfig"
                                               << "Dravo"
                                               << "NivUX";
  QTest::addRow("Dravo encoder, NivUX Status") << "dravo"
                                               << "TabNivUXStatus"
                                               << "NivUX or ZT"
                                               << "Dravo";
  QTest::addRow("Dravo encoder, NivUX Config") << "dravo"
                                               << "TabNivUXConfig"
                                               << "NivUX or ZT"
                                               << "Dravo";
  QTest::addRow("Dravo encoder, Debug") << "dravo"
                                        << "TabNivUXDebug"
                                        << "NivUX"
                                        << "Dravo";
  QTest::addRow("ZT encoder, Calibration") << "zt"
                                           << "tabCalibration"
                                           << "NivUX or Dravo"
                                           << "ZT";
  QTest::addRow("NivUX encoder, its status") << "nivux"
                                             << "TabNivUXStatus"
                                             << ""
                                             << "NivUX";
  QTest::addRow("NivUX encoder, its debug view") << "nivux"
                                                 << "TabNivUXDebug"
                                                 << ""
                                                 << "NivUX";
  QTest::addRow("Dravo encoder, its status") << "dravo"
                                             << "tabDravoStatus"
                                             << ""
                                             << "Dravo";
}

// Each row identifies the simulated encoder and clears the exchange log. It then reveals and
// switches to the page as a user would and lets three ticks run. What it checks afterwards depends
// on whether the page belongs to the encoder's family.
void TestPageFamilies::foreignPageReadsNothing() {
  QFETCH(QString, profile);
  QFETCH(QString, page);
  QFETCH(QString, served);
  QFETCH(QString, family);
  TSimulatedWindow sim(profile.toStdString());
  QVERIFY(sim.identify());
  TMainForm &window = sim.window;
  auto *shown = window.findChild<QWidget *>(page);
  QVERIFY(shown != nullptr);
  sim.server.clearExchangeLog();
  window.SetPageVisible(shown, true);
  window.Page->setCurrentWidget(shown);  // the user's switch
  // Three ticks give the page's periodic reads a chance to run, so a foreign page that stays
  // silent is silent for a reason and not for lack of time.
  for (int tick = 0; tick < 3; ++tick) sim.tick();

  const auto *notice = shown->findChild<QLabel *>(QStringLiteral("lblPageFamily"));
  const QStringList commands = CommandsSent(sim.server);
  const QSet<QString> sent(commands.cbegin(), commands.cend());
  // On its own page the family notice is absent or hidden and the page is enabled. More than one
  // distinct command shows that the page did its own reads besides the position.
  if (served.isEmpty()) {
    QVERIFY(notice == nullptr || notice->isHidden());
    QVERIFY(shown->isEnabled());
    QVERIFY2(sent.size() > 1, "the page's own reads");
    return;
  }
  QVERIFY(notice != nullptr && !notice->isHidden());
  // For example, with the dravo profile and TabNivUXConfig the text reads "This page is for NivUX
  // or ZT encoders; the connected encoder is" followed by the trimmed part number and "(Dravo).".
  QCOMPARE(notice->text(), QStringLiteral("This page is for %1 encoders; the connected encoder is %2 (%3).")
                               .arg(served, EncoderSignature.KVT_PartNumber.trimmed(), family));
  QVERIFY(!shown->isEnabled());
  // Only command "4" may be sent while a foreign page is shown. It is compared as a set, so
  // repeating it each tick is allowed.
  QCOMPARE(sent, QSet<QString>{QStringLiteral("4")});  // the position and nothing else
}

// The maker's keys and the debug command mean something else to a Dravo encoder.
void TestPageFamilies::debugUnlockSendsNothingToAnotherFamily() {
  // Calling the unlock handler directly on a Dravo encoder must send no command at all, not even
  // an identify or a read.
  TSimulatedWindow sim("dravo");
  QVERIFY(sim.identify());
  sim.server.clearExchangeLog();
  sim.window.btnNivUXDebugUnlockClick();
  QCOMPARE(CommandsSent(sim.server), QStringList());
}

QTEST_MAIN(TestPageFamilies)
#include "tst_pagefamilies.moc"
