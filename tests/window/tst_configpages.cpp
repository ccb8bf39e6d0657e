// The "NivUX Config" and "Dravo Config" pages against the simulator: the read on
// opening a page, the write with its checks and question, the presets, the factory
// reset, what each does for an encoder it does not serve, and that nothing starts
// while one of them waits.

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "operations/SimInspection.h"

namespace {

// Opens a page the way the user does, which runs the page switch; the timers stay off.
void Open(TSimulatedWindow &sim, QWidget *page) {
  // Showing the tab comes before making it current. Otherwise the current-widget change could land
  // on a page that is not yet a tab.
  sim.window.SetPageVisible(page, true);
  sim.window.Page->setCurrentWidget(page);
  // Stopped last, after the switch and its read have run. Tests that check how the loop recovers
  // start it again themselves. Without this, ticks between steps would add exchanges to the logs
  // these tests compare.
  sim.window.LoopTimer->stop();
}

// A window with the encoder identified and the page open.
void OpenOn(TSimulatedWindow &sim, const char *pageName) {
  // QVERIFY returns only from this helper. After a failed identify the calling test goes on,
  // already marked failed.
  QVERIFY(sim.identify());
  // The data-driven callers pass qPrintable names, so the object name is rebuilt from Latin-1
  // here. Only a widget of exactly that object name is found.
  auto *page = sim.window.findChild<QWidget *>(QLatin1String(pageName));
  QVERIFY(page != nullptr);
  Open(sim, page);
}

// Used only for names the tests spell out. A missing button cannot be reported as one failed row.
QPushButton *Button(TSimulatedWindow &sim, const QString &name) {
  auto *button = sim.window.findChild<QPushButton *>(name);
  // qFatal stops the whole run instead of handing back null. The callers chain ->click() straight
  // onto the result.
  if (button == nullptr) qFatal("no button %s", qPrintable(name));
  return button;
}

// Same lookup for line edits. It aborts the run on an unknown name, for the same reason as Button.
QLineEdit *Edit(TSimulatedWindow &sim, const QString &name) {
  auto *edit = sim.window.findChild<QLineEdit *>(name);
  if (edit == nullptr) qFatal("no edit %s", qPrintable(name));
  return edit;
}

// Compared whole, including the \r\n breaks, in refusedLockSendsNothing and
// zeroPresetStopsAtARefusedLock. Any change to the wording fails both.
const QString LockQuestion = QStringLiteral(
    "Encoder Write Protect register contents is not 0xC6.\r\nThis operation will irreversibly lock the "
    "encoder!\r\nAre you sure?");

}  // namespace

class TestConfigPages : public QObject {
  Q_OBJECT

 private slots:
  // A fixed English locale keeps expected texts such as "±14.1 deg" independent of the machine's
  // decimal separator.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  // Each page is read when it is opened; the read also fills the Calibration page.
  void openingAPageReadsTheConfiguration_data() {
    // Each row names a simulator profile, the page object to open and the control texts expected
    // after the opening read.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("shown");  // objectName=text
    // Layout A fills every listed field, including edOC0_2E, a control that has an OC prefix
    // rather than an AC one.
    QTest::newRow("layout A")
        << "nivux"
        << "TabNivUXConfig"
        << QStringList{"edAC_Offset=0",         "edAC_PosFiltVal=16",     "edAC_PosFiltSpeed=200",
                       "edAC_VelFiltVal=8",     "edAC_VelFiltSpeed=100",  "edAC_MTarc=10",
                       "lblAC_MTarc=±14.1 deg", "edAC_WriteProtect=0xC6", "lblAC_WriteProtect=Write allowed",
                       "edOC0_2E=0xC6",         "edACAL_arc=360",         "edACAL_timeout=10"};
    // An entry ending in "=" expects an empty control. edAC_VelFiltSpeed stays blank for this
    // layout while the other fields are filled.
    QTest::newRow("layout B") << "nivux-b2"
                              << "TabNivUXConfig"
                              << QStringList{
                                     "edAC_PosFiltVal=16",     "edAC_VelFiltSpeed=", "edAC_MTarc=10",
                                     "edAC_WriteProtect=0xC6", "edACAL_arc=360",     "edACAL_timeout=10"};
    // On the Dravo page the NivUX-side edits edACAL_arc and edAC_Offset stay empty, and the
    // write-protect label reads as allowed.
    QTest::newRow("layout C") << "dravo"
                              << "tabDravoConfig"
                              << QStringList{"edOC0_00=0", "edOC0_2E=0xC6", "lblOC0_2E=Write allowed",
                                             "edACAL_arc=", "edAC_Offset="};
    // Opening Calibration fills the NivUX filter field too, so one read serves both pages.
    QTest::newRow("calibration page")
        << "nivux"
        << "tabCalibration" << QStringList{"edACAL_arc=360", "edACAL_timeout=10", "edAC_PosFiltVal=16"};
  }
  void openingAPageReadsTheConfiguration() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QStringList, shown);
    TSimulatedWindow sim(profile.toStdString());
    OpenOn(sim, qPrintable(page));
    for (const QString &entry : shown) {
      // Only the text before the first '=' is the object name. The rest is checked by rebuilding
      // the whole entry at the end of the loop.
      const QString name = entry.section(QChar('='), 0, 0);
      auto *control = sim.window.findChild<QWidget *>(name);
      QVERIFY2(control != nullptr, qPrintable(name));
      // Any control that is not a QLineEdit is read as a TLabel, so the lists name only edits and
      // TLabels.
      const QString text = qobject_cast<QLineEdit *>(control) ? static_cast<QLineEdit *>(control)->text()
                                                              : static_cast<TLabel *>(control)->text();
      // Comparing the rebuilt "name=text" string makes a failure print which control differed.
      QCOMPARE(name + QChar('=') + text, entry);
    }
    const TMainForm &form = sim.window;
    // Every successful read leaves a checksum text in light green.
    QVERIFY(form.lblCkecksumConfig->text().startsWith(QLatin1String("Checksum: ")));
    QCOMPARE(form.lblCkecksumConfig->color(), Colors::LightGreen);
    // The calibration arc edit is disabled only for the dravo profile. This matches its empty text
    // in the layout C row.
    QCOMPARE(form.edACAL_arc->isEnabled(), profile != QLatin1String("dravo"));
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
  }

  void aFailedReadShowsTheError() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // Shortened so the read of an absent encoder fails quickly instead of holding the test.
    ReplyTimeoutMs = 100;
    // The model is changed after identify and the opening read, so only the explicit read below
    // meets the missing encoder.
    sim.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    sim.window.btnNivUXconfigRead->click();
    QVERIFY(sim.window.lblStatus->text().startsWith(QLatin1String("Error")));
    // A failed read drops the connection and empties the fields, so no value from the earlier read
    // stays on show.
    QVERIFY(!sim.window.EncoderConnected);
    QVERIFY(sim.window.edAC_Offset->text().isEmpty());
  }

  // A family without a known layout, or a page that does not serve the encoder's
  // family: the operation says so and sends nothing.
  void unservedEncoderGetsNothingSent_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    // The four ZT rows share the NivUX page. The last two rows cross a family with the other
    // family's page.
    const QString page = QStringLiteral("TabNivUXConfig");
    // Each message is the operation's name. The test appends " is not supported for this encoder.
    // Nothing was sent." to it.
    QTest::addRow("ZT, write") << "zt" << page << "btnNivUXconfigWrite"
                               << "Writing the configuration";
    QTest::addRow("ZT, multiturn") << "zt" << page << "btnAC_NewMultiturn"
                                   << "The multiturn preset";
    QTest::addRow("ZT, zero") << "zt" << page << "btnNivuxSetZero"
                              << "The zero preset";
    QTest::addRow("ZT, factory reset") << "zt" << page << "btnAC_ResetToFactory"
                                       << "The factory reset";
    QTest::addRow("Dravo on the NivUX page") << "dravo"
                                             << "TabNivUXConfig"
                                             << "btnAC_NewMultiturn"
                                             << "The multiturn preset";
    QTest::addRow("NivUX on the Dravo page") << "nivux"
                                             << "tabDravoConfig"
                                             << "btnDravoZero"
                                             << "The zero preset";
  }
  void unservedEncoderGetsNothingSent() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QString, message);
    TSimulatedWindow sim(profile.toStdString());
    OpenOn(sim, qPrintable(page));
    // Both multiturn edits hold a valid 5. A preset refusal must then come from the family check,
    // not from a bad field.
    sim.window.edAC_multiturn->setText(QStringLiteral("5"));
    sim.window.edOC_multiturn->setText(QStringLiteral("5"));
    TMessageCatcher catcher;
    // Any question asked would be answered Yes. An empty command log therefore shows the refusal
    // comes before any question or exchange.
    catcher.answer = QMessageBox::Yes;
    // Drops the identify and opening-read exchanges, so only what the click sends is counted.
    sim.server.clearExchangeLog();
    Button(sim, button)->click();
    QCOMPARE(CommandsSent(sim.server), QStringList());
    QCOMPARE(catcher.texts, QStringList{message + " is not supported for this encoder. Nothing was sent."});
  }

  void readOfAnUnservedFamilySaysSo() {
    TSimulatedWindow sim("zt");
    OpenOn(sim, "TabNivUXConfig");
    // The opening read is already refused for ZT, and the checksum label says so instead of
    // showing a checksum.
    QCOMPARE(sim.window.lblCkecksumConfig->text(),
             QStringLiteral("Configuration not supported for this encoder"));
    sim.server.clearExchangeLog();
    sim.window.btnNivUXconfigRead->click();
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  void writeSavesRestartsAndReadsBack() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    TMainForm &form = sim.window;
    // Taken before the write, so that the check further down can require exactly one more
    // power-up, that is one restart.
    const int powerUps = PowerUps(sim.server);
    // Started so the test can check that the write leaves the loop running again afterwards.
    form.LoopTimer->start();
    // Surrounding spaces and a 0x prefix are accepted. " 0x20 " is written as 32 and shown back in
    // decimal as "32" after the read-back.
    form.edAC_PosFiltVal->setText(QStringLiteral(" 0x20 "));
    form.btnNivUXconfigWrite->click();
    QCOMPARE(EncoderField(sim.server, 0, 0x04, 4, true), quint64(32));
    QCOMPARE(PowerUps(sim.server), powerUps + 1);
    QCOMPARE(form.edAC_PosFiltVal->text(), QStringLiteral("32"));
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    // The power selector ends at index 0 after the restart.
    QCOMPARE(form.rgEncoderPower->itemIndex(), 0);
    // No override cursor may survive the operation, or the busy cursor would stay on after it.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(form.LoopTimer->isActive());
    // The page is re-enabled. nothingStartsWhileAnOperationWaits shows it disabled during the
    // wait.
    QVERIFY(form.Page->isEnabled());
  }

  // Every field is checked before the first register is written.
  void badFieldWritesNothing_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // "12a" is rejected whole, not read as 12 with trailing letters.
    QTest::newRow("letters after digits") << "edAC_PosFiltSpeed"
                                          << "12a"
                                          << "Pos Filter Speed: \"12a\" is not a number";
    // 300 cannot fit in a byte, whose largest value is 255.
    QTest::newRow("byte field too large") << "edAC_MTarc"
                                          << "300"
                                          << "Multiturn Error Arc: 300 is out of range";
    // 0x7FFFFFFF is parsed as hexadecimal and then fails the range check, not the number check.
    QTest::newRow("hexadecimal offset beyond the turn") << "edAC_Offset"
                                                        << "0x7FFFFFFF"
                                                        << "Zero position is out of range";
    // 524288 is 1 << 19, one past the largest offset 524287 that largestOffsetOfTheTurnIsWritten
    // writes.
    QTest::newRow("offset one beyond the turn") << "edAC_Offset"
                                                << "524288"
                                                << "Zero position is out of range";
    // A leading minus is not accepted as a number, so the message is about parsing, not range.
    QTest::newRow("negative offset") << "edAC_Offset"
                                     << "-5"
                                     << "Position Offset: \"-5\" is not a number";
  }
  void badFieldWritesNothing() {
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // A valid offset of 77 is set first. If any field were written despite the error, the offset
    // register would no longer read 0 at the end of the test.
    sim.window.edAC_Offset->setText(QStringLiteral("77"));
    Edit(sim, edit)->setText(text);
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnNivUXconfigWrite->click();
    // Exactly one message: checking stops at the first bad field.
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(message), qPrintable(catcher.texts.first()));
    QCOMPARE(CommandsSent(sim.server, "Ws"), QStringList());
    QCOMPARE(EncoderField(sim.server, 0, 0, 4), quint64(0));
  }

  void largestOffsetOfTheTurnIsWritten() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // (1 << 19) - 1 = 524287, the last position of the turn, is written unchanged.
    sim.window.edAC_Offset->setText(QString::number((1 << 19) - 1));
    sim.window.btnNivUXconfigWrite->click();
    QCOMPARE(EncoderField(sim.server, 0, 0, 4, true), quint64((1 << 19) - 1));
  }

  // A lock is asked for on every family and build; a refusal sends nothing.
  void refusedLockSendsNothing_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("edit");
    QTest::newRow("NivUX") << "nivux"
                           << "TabNivUXConfig"
                           << "edAC_WriteProtect";
    QTest::newRow("NivUX banked") << "nivux-b2"
                                  << "TabNivUXConfig"
                                  << "edAC_WriteProtect";
    // The Dravo row uses its own write-protect edit and, through the button choice below,
    // btnDravoConfigWrite.
    QTest::newRow("Dravo, small build") << "dravo"
                                        << "tabDravoConfig"
                                        << "edOC0_2E";
  }
  void refusedLockSendsNothing() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(QString, edit);
    TSimulatedWindow sim(profile.toStdString());
    OpenOn(sim, qPrintable(page));
    // Any value other than 0xC6 counts as locking and must raise the question.
    Edit(sim, edit)->setText(QStringLiteral("0x00"));
    // No answer is set, so the catcher's reply to the question is the refusal this test needs.
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    Button(sim, page == QLatin1String("tabDravoConfig") ? "btnDravoConfigWrite" : "btnNivUXconfigWrite")
        ->click();
    QCOMPARE(catcher.questions, QStringList{LockQuestion});
    QCOMPARE(catcher.texts, QStringList{"Encoder is write protected."});
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  void confirmedLockCannotBeUndone() {
    TSimulatedWindow sim("dravo");
    OpenOn(sim, "tabDravoConfig");
    TMainForm &form = sim.window;
    // "0" locks as well and is read back as "0x0", with the label turning to Read Only.
    form.edOC0_2E->setText(QStringLiteral("0"));
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    form.btnDravoConfigWrite->click();
    QCOMPARE(catcher.questions.size(), 1);
    QCOMPARE(form.edOC0_2E->text(), QStringLiteral("0x0"));
    QCOMPARE(form.lblOC0_2E->text(), QStringLiteral("Read Only"));

    // After the lock, a new offset and 0xC6 are written. The status shows an error, and the offset
    // and write-protect registers both keep 0.
    form.edOC0_00->setText(QStringLiteral("5"));
    form.edOC0_2E->setText(QStringLiteral("0xC6"));
    form.btnDravoConfigWrite->click();
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Error")));
    QCOMPARE(EncoderField(sim.server, 0, 0, 4, true), quint64(0));
    QCOMPARE(EncoderField(sim.server, 0, 0x2E, 1, true), quint64(0));
  }

  // A value typed for one encoder is not written to the next one.
  void newEncoderStartsWithEmptyWriteProtectEdits() {
    TSimulatedWindow sim("dravo");
    OpenOn(sim, "tabDravoConfig");
    TMainForm &form = sim.window;
    form.edOC0_2E->setText(QStringLiteral("0x00"));
    form.edAC_WriteProtect->setText(QStringLiteral("0x00"));
    // Dropping the connection makes the next tick identify the encoder again, as if a new one were
    // attached.
    form.EncoderConnected = false;
    sim.tick();
    QVERIFY(form.EncoderConnected);
    // Both write-protect edits are emptied on reconnection, whatever the page.
    QVERIFY(form.edOC0_2E->text().isEmpty());
    QVERIFY(form.edAC_WriteProtect->text().isEmpty());

    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    form.btnDravoConfigWrite->click();
    // With the edits empty, the write asks no lock question.
    QCOMPARE(catcher.questions, QStringList());
    for (const QString &write : CommandsSent(sim.server, "Ws"))
      QVERIFY2(!write.endsWith(QLatin1String(":046")), qPrintable(write));
  }

  // The final word is the read-back's: a restart the encoder has not finished is no success.
  void failedReadBackIsTheWritesResult() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // A boot delay of 1500 ms outlasts the 100 ms reply timeout. The read-back after the restart
    // fails, and so does the write as a whole.
    ReplyTimeoutMs = 100;
    sim.setModel([](sim::Model &m) { m.setBootDelayMs(1500); });
    sim.window.btnNivUXconfigWrite->click();
    QVERIFY(sim.window.lblStatus->text().startsWith(QLatin1String("Error")));
    QVERIFY(!sim.window.EncoderConnected);
  }

  // A value the encoder does not keep is told, not taken for a success.
  void valueTheEncoderDoesNotKeepIsTold() {
    // A stuck cell in bank 0 makes the read-back differ from what was written. The message names
    // the field instead of reporting success.
    TSimulatedWindow sim(
        sim::Options{.profile = "nivux", .faults = {.stuckCellBank = 0, .stuckCellAddress = 0x07}});
    OpenOn(sim, "TabNivUXConfig");
    const TMessageCatcher catcher;
    sim.window.edAC_PosFiltVal->setText(QStringLiteral("32"));
    sim.window.btnNivUXconfigWrite->click();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(
        catcher.texts.first().contains(QLatin1String("does not hold what was written: Pos Filter Value")),
        qPrintable(catcher.texts.first()));
  }

  // The interface vanishes mid-write: no save, the error shown, the loop looking again.
  void vanishingInterfaceLeavesNothingHalfDone() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    TMainForm &form = sim.window;
    form.LoopTimer->start();
    sim.setModel([&](sim::Model &m) {
      sim::Faults faults = m.faults();
      // Counted from the exchanges made so far, so the interface disappears on the fourth exchange
      // after this point, inside the write.
      faults.unplugAfterExchanges = unsigned(sim.server.exchanges()) + 4;
      m.setFaults(faults);
    });
    sim.server.clearExchangeLog();
    form.btnNivUXconfigWrite->click();
    for (const QString &write : CommandsSent(sim.server, "Ws"))
      QVERIFY2(!write.endsWith(QLatin1String(":072")), qPrintable(write));
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Error")));
    QVERIFY(!form.EncoderConnected);
    // The loop is running again after the failure, so it can find the interface when it returns.
    QVERIFY(form.LoopTimer->isActive());
  }

  // While the write waits, the supply shortcut, the logo, the page switch and a second
  // click start nothing.
  void nothingStartsWhileAnOperationWaits() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    TMainForm &form = sim.window;
    form.LoopTimer->start();
    sim.server.clearExchangeLog();
    bool probed = false;
    // The timer fires while click() below has not yet returned, because the write's wait processes
    // events. The check that probed is true after the click proves it ran inside the wait.
    QTimer::singleShot(150, &form, [&] {
      probed = true;
      // Control plus 2 is pressed and released as a user would type the supply shortcut.
      QTest::keyPress(&form, Qt::Key_Control);
      QTest::keyPress(&form, Qt::Key_2, Qt::ControlModifier);
      QTest::keyRelease(&form, Qt::Key_2, Qt::ControlModifier);
      QTest::keyRelease(&form, Qt::Key_Control);
      QTest::mouseClick(form.Image1, Qt::LeftButton);
      form.PageChange();
      // Both the button and a direct call of the slot are tried, so a guard only on the button
      // would not pass.
      form.btnNivUXconfigWrite->click();
      form.btnNivUXconfigWriteClick();
      // During the wait the page is disabled, the loop stopped and the power selector unchanged.
      QVERIFY(!form.Page->isEnabled());
      QVERIFY(!form.LoopTimer->isActive());
      QCOMPARE(form.rgEncoderPower->itemIndex(), 0);
    });
    form.btnNivUXconfigWrite->click();
    QVERIFY(probed);
    // Each command counted here appears exactly once, so neither the second click nor the direct
    // call repeated the write.
    QCOMPARE(CommandsSent(sim.server, "Ws").count(QStringLiteral("Ws099:073")), 1);
    QCOMPARE(CommandsSent(sim.server).count(QStringLiteral("F")), 1);
    QVERIFY(form.lblStatus->text().startsWith(QLatin1String("Comm OK")));
    QVERIFY(form.LoopTimer->isActive());
  }

  void multiturnPreset_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<quint64>("counter");
    QTest::newRow("decimal") << "nivux"
                             << "70000" << true << quint64(70000);
    QTest::newRow("hexadecimal") << "nivux"
                                 << "0x10" << true << quint64(16);
    QTest::newRow("banked layout") << "nivux-b2"
                                   << "0x10" << true << quint64(16);
    QTest::newRow("letters") << "nivux"
                             << "12a" << false << quint64(0);
    // 4294967296 is 2^32, one past the largest 32-bit value, so it is refused.
    QTest::newRow("beyond 32 bits") << "nivux"
                                    << "4294967296" << false << quint64(0);
    // An empty edit is refused with a message, like any other bad text.
    QTest::newRow("empty") << "nivux"
                           << "" << false << quint64(0);
  }
  void multiturnPreset() {
    QFETCH(QString, profile);
    QFETCH(QString, text);
    QFETCH(bool, applied);
    QFETCH(quint64, counter);
    TSimulatedWindow sim(profile.toStdString());
    OpenOn(sim, "TabNivUXConfig");
    sim.window.edAC_multiturn->setText(text);
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnAC_NewMultiturn->click();
    // That write command appears exactly when the preset is applied.
    QCOMPARE(CommandsSent(sim.server, "Ws").contains(QStringLiteral("Ws109:073")), applied);
    if (!applied) {
      QCOMPARE(CommandsSent(sim.server), QStringList());
      QCOMPARE(catcher.texts.size(), 1);
      return;
    }
    // The banked layout keeps its counter in bank 3, the other profiles in bank 0.
    QCOMPARE(EncoderField(sim.server, profile == QLatin1String("nivux-b2") ? 3 : 0, 0x14, 4), counter);
    QVERIFY(sim.window.lblStatus->text().startsWith(QLatin1String("Comm OK")));
  }

  // The shown position becomes two counts, the multiturn count 0, and the new zero is stored.
  void zeroPresetMovesTheZeroHere_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("configBank");
    QTest::addColumn<bool>("multiturn");
    QTest::newRow("NivUX") << "nivux"
                           << "TabNivUXConfig" << 0 << true;
    QTest::newRow("NivUX banked") << "nivux-b2"
                                  << "TabNivUXConfig" << 3 << true;
    QTest::newRow("NivUX single-turn") << "nivux-st"
                                       << "TabNivUXConfig" << 0 << false;
    QTest::newRow("Dravo") << "dravo"
                           << "tabDravoConfig" << 0 << true;
  }
  void zeroPresetMovesTheZeroHere() {
    QFETCH(QString, profile);
    QFETCH(QString, page);
    QFETCH(int, configBank);
    QFETCH(bool, multiturn);
    TSimulatedWindow sim(profile.toStdString());
    OpenOn(sim, qPrintable(page));
    // The encoder stands at turn 5, count 1000 within the turn.
    sim.setModel([](sim::Model &m) { m.setPosition(5, 1000); });
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    Button(sim, page == QLatin1String("tabDravoConfig") ? "btnDravoZero" : "btnNivuxSetZero")->click();

    QCOMPARE(catcher.texts, QStringList());
    // The new zero is 1000 - 2 = 998, so the position then reads 2 counts, which the singleturn
    // check confirms.
    const QString status = QStringLiteral(
        "Current zero pos: 0\r\nEncoder pos: 1000\r\nNew zero pos: 998\r\nMultiturn preset: 0");
    QCOMPARE(sim.window.lblNivuxZeroStatus->text(), status);
    // Both pages' zero labels show the same status, whichever page ran the preset.
    QCOMPARE(sim.window.lblDravoZeroStatus->text(), status);
    QCOMPARE(EncoderField(sim.server, configBank, 0, 4, true), quint64(998));
    std::uint64_t singleturn = 0;
    std::int64_t turns = 0;
    // setModel also gives read access to the model, here to fetch the position after the preset.
    sim.setModel([&](sim::Model &m) {
      singleturn = m.singleturn();
      turns = m.multiturn();
    });
    QCOMPARE(singleturn, std::uint64_t(2));
    // A single-turn encoder keeps its 5 turns, and no multiturn preset command is sent.
    QCOMPARE(turns, multiturn ? std::int64_t(0) : std::int64_t(5));
    QCOMPARE(CommandsSent(sim.server, "Ws").count(QStringLiteral("Ws109:073")), multiturn ? 2 : 0);
  }

  void zeroPresetRefusesABadDataSheet() {
    sim::Faults faults;
    // Only the data sheet's profile checksum is made bad, and the message lists that error.
    faults.badEdsProfileChecksum = true;
    TSimulatedWindow sim("nivux", faults);
    OpenOn(sim, "TabNivUXConfig");
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnNivuxSetZero->click();
    QCOMPARE(catcher.texts,
             QStringList{"Unable to set zero position. Errors encountered: EDS Profile checksum, "});
    // Every write sent must end with ":064", so no preset or zero write went out.
    for (const QString &write : CommandsSent(sim.server, "Ws"))
      QVERIFY2(write.endsWith(QLatin1String(":064")), qPrintable(write));
  }

  // The lock question of the write comes before the first preset: a refusal presets nothing.
  void zeroPresetStopsAtARefusedLock() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    sim.setModel([](sim::Model &m) {
      m.setReg(0, 0x2E, 0x00);  // shown as locking, not yet stored
      m.setPosition(5, 1000);
    });
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnNivuxSetZero->click();
    QCOMPARE(catcher.questions, QStringList{LockQuestion});
    for (const QString &write : CommandsSent(sim.server, "Ws"))
      QVERIFY2(write.endsWith(QLatin1String(":064")), qPrintable(write));
    // The status ends by saying that nothing was preset.
    QVERIFY(sim.window.lblNivuxZeroStatus->text().endsWith(
        QLatin1String("Zero preset stopped: nothing was preset.")));
  }

  void refusedFactoryResetSendsNothing() {
    TSimulatedWindow sim("dravo");
    OpenOn(sim, "tabDravoConfig");
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnOC_ResetToFactory->click();
    // With no answer set, the factory-reset question is refused and nothing is sent.
    QCOMPARE(catcher.questions.size(), 1);
    QVERIFY(catcher.questions.first().startsWith(
        QLatin1String("Reset the complete encoder to factory settings?")));
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  void factoryResetCompletesAfterItsReadBack() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // 999 is written and kept, so the reset's return to 16 can be seen both in the edit and in the
    // register.
    sim.window.edAC_PosFiltVal->setText(QStringLiteral("999"));
    sim.window.btnNivUXconfigWrite->click();
    QCOMPARE(sim.window.edAC_PosFiltVal->text(), QStringLiteral("999"));

    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    sim.window.btnAC_ResetToFactory->click();
    // Completion is reported only after the reset and its read-back.
    QCOMPARE(catcher.texts, QStringList{"Reset to factory settings is complete."});
    QCOMPARE(sim.window.edAC_PosFiltVal->text(), QStringLiteral("16"));
    QCOMPARE(EncoderField(sim.server, 0, 0x04, 4, true), quint64(16));
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void factoryResetWithoutItsReadBackIsNotComplete() {
    TSimulatedWindow sim("nivux");
    OpenOn(sim, "TabNivUXConfig");
    // Here the read-back after the reset times out, so no completion message appears and the
    // status shows an error.
    ReplyTimeoutMs = 100;
    sim.setModel([](sim::Model &m) { m.setBootDelayMs(1500); });
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    sim.window.btnAC_ResetToFactory->click();
    QCOMPARE(catcher.texts, QStringList());
    QVERIFY(sim.window.lblStatus->text().startsWith(QLatin1String("Error")));
  }
};

QTEST_MAIN(TestConfigPages)
#include "tst_configpages.moc"
