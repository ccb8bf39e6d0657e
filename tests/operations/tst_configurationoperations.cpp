// The configuration tools without a window, against the simulator: the three
// layouts read and written, the firmware gates, the register writes of a field's
// text, save and restart, the lock, and what a failure part way leaves behind.

#include "OutcomeMetaTypes.h"
#include "SimInspection.h"
#include "SimulatedLink.h"
#include "operations/config/ConfigurationOperations.h"
#include "operations/config/ConfigurationWriteOperations.h"

#include <QtTest>

namespace {

// Expected turns an absent optional into this, so "not delivered" and a real value share one
// qint64 column.
constexpr qint64 None = -1;  // a field the read does not deliver

// Only the build part of the firmware varies between tests, so the simulator reports the same
// build the operations are given.
sim::Options WithFirmware(const std::string &profile, unsigned build) {
  sim::Options options{.profile = profile};
  options.variant.firmware = sim::Firmware{2, 5, 8, build};
  return options;
}

// For example, an optional holding 16 gives 16, and an empty one gives None.
qint64 Expected(const std::optional<quint64> &value) { return value ? qint64(*value) : None; }

// Fields not listed keep whatever a default TConfigValues holds. A field listed twice takes its
// last value.
TConfigValues Values(std::initializer_list<std::pair<TConfigField, quint64>> fields) {
  TConfigValues values;
  for (const auto &[field, value] : fields) values[field] = value;
  return values;
}

}  // namespace

// Each slot builds its own TSimulatedLink. Its constructor resets ReplyTimeoutMs to 5000 and
// clears CommErrorText, so a lowered timeout or an old error does not leak into the next test.
class TestConfigurationOperations : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a layout, its build and the bank holding the configuration, then the value each
  // field must read, or None where that layout and build do not deliver it. Family 1 at build 2589
  // has no calibration timeout, layout B has no velocity filter speed, and layout C delivers none
  // of these five.
  void readsEachLayout_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<TConfigLayout>("layout");
    QTest::addColumn<quint32>("build");
    QTest::addColumn<int>("bank");
    QTest::addColumn<qint64>("posFilterValue");
    QTest::addColumn<qint64>("velFilterSpeed");
    QTest::addColumn<qint64>("arc");
    QTest::addColumn<qint64>("calibrationArc");
    QTest::addColumn<qint64>("calibrationTimeout");
    QTest::newRow("A, family 2") << "nivux" << TConfigLayout::A << 9570u << 0 << 16ll << 100ll << 10ll
                                 << 360ll << 10ll;
    QTest::newRow("A, family 1, build 2589")
        << "nivux-v1" << TConfigLayout::A << 2589u << 0 << 16ll << 100ll << 10ll << 360ll << None;
    QTest::newRow("B") << "nivux-b2" << TConfigLayout::B << 10234u << 3 << 16ll << None << 10ll << 360ll
                       << 10ll;
    QTest::newRow("C") << "dravo" << TConfigLayout::C << 300u << 0 << None << None << None << None << None;
  }
  void readsEachLayout() {
    QFETCH(QString, profile);
    QFETCH(TConfigLayout, layout);
    QFETCH(quint32, build);
    QFETCH(int, bank);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());
    // A 32-bit offset in full, not as a negative number.
    link.withModel([&](sim::Model &m) {
      // Registers 0 to 3 of the configuration bank hold the offset most significant first, so four
      // 0xFF bytes must read as 0xFFFFFFFF = 4294967295.
      for (int i = 0; i < 4; ++i) m.setReg(bank, i, 0xFF);
    });

    QList<quint8> banksAnnounced;
    TConfiguration config;
    // The callback collects each bank the read announces; only the last one is checked, and it
    // must be the configuration bank.
    QVERIFY(ReadConfigurationRegisters(layout, build, config, [&](quint8 b) { banksAnnounced << b; }));
    QCOMPARE(config.Fields[ConfigOffset], std::optional<quint64>(4294967295u));
    QTEST(Expected(config.Fields[ConfigPosFilterValue]), "posFilterValue");
    QTEST(Expected(config.Fields[ConfigVelFilterSpeed]), "velFilterSpeed");
    QTEST(Expected(config.Fields[ConfigMultiturnArc]), "arc");
    QTEST(Expected(config.CalibrationArc), "calibrationArc");
    QTEST(Expected(config.CalibrationTimeout), "calibrationTimeout");
    // Every row expects the write-protect field to read back as WriteAllowed.
    QCOMPARE(config.Fields[ConfigWriteProtect], std::optional<quint64>(WriteAllowed));
    QVERIFY(config.Bank.has_value());
    QCOMPARE(banksAnnounced.last(), quint8(bank));
    // config.Bank keeps the raw bytes of the bank, so its first byte is the first 0xFF set above.
    QCOMPARE((*config.Bank)[0], quint8(0xFF));
  }

  void writesEachLayoutAndItSurvivesTheRestart_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<TConfigLayout>("layout");
    QTest::addColumn<quint32>("build");
    QTest::newRow("A") << "nivux" << TConfigLayout::A << 9570u;
    QTest::newRow("B") << "nivux-b2" << TConfigLayout::B << 10234u;
    QTest::newRow("C") << "dravo" << TConfigLayout::C << 300u;
  }
  // A write goes in, and a fresh read after the write's own restart must return every field the
  // layout stores.
  void writesEachLayoutAndItSurvivesTheRestart() {
    QFETCH(QString, profile);
    QFETCH(TConfigLayout, layout);
    QFETCH(quint32, build);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());
    const TConfigValues values = Values({{ConfigOffset, 123456},
                                         {ConfigPosFilterValue, 32},
                                         {ConfigPosFilterSpeed, 300},
                                         {ConfigVelFilterValue, 4},
                                         {ConfigVelFilterSpeed, 50},
                                         {ConfigMultiturnArc, 20},
                                         {ConfigWriteProtect, WriteAllowed}});
    const int powerUps = PowerUps(link.server);
    int waited = 0;
    // The Wait callback adds up the pauses instead of sleeping. Only Wait is set in the steps.
    QCOMPARE(WriteConfigurationRegisters(layout, build, values, {.Wait = [&](quint32 ms) { waited += ms; }}),
             TChangeOutcome::Done);
    // The restart that ends the write pauses 500 ms in total and powers the encoder up once.
    QCOMPARE(waited, 500);
    QCOMPARE(PowerUps(link.server), powerUps + 1);

    TConfiguration config;
    QVERIFY(ReadConfigurationRegisters(layout, build, config));
    // Fields without a span in the layout are not stored, so they are skipped.
    for (int field = 0; field < ConfigFieldCount; ++field)
      if (ConfigFieldSpan(layout, TConfigField(field))) QCOMPARE(config.Fields[field], values[field]);
    // The read-back bank's checksum must still hold, so the write left a consistent checksum.
    QVERIFY(ConfigChecksumOk(*config.Bank));
    const int bank = ConfigBank(layout);
    // Reading non-volatile memory shows the offset was saved, not only held in RAM.
    QCOMPARE(EncoderField(link.server, bank, 0, 4, true), quint64(123456));
  }

  // Layout A's write-protect register: read from build 1523, written up to build 9572.
  void writeProtectGates_data() {
    // The rows sit on both sides of each gate: 1522/1523 for the read and 9572/9573 for the write.
    QTest::addColumn<unsigned>("build");
    QTest::addColumn<bool>("read");
    QTest::addColumn<bool>("written");
    QTest::newRow("1522") << 1522u << false << false;
    QTest::newRow("1523") << 1523u << true << true;
    QTest::newRow("9572") << 9572u << true << true;
    QTest::newRow("9573") << 9573u << true << false;
  }
  void writeProtectGates() {
    QFETCH(unsigned, build);
    QFETCH(bool, read);
    QFETCH(bool, written);
    TSimulatedLink link(WithFirmware("nivux", build));
    QVERIFY(link.open());
    TConfiguration config;
    QVERIFY(ReadConfigurationRegisters(TConfigLayout::A, build, config));
    QCOMPARE(config.Fields[ConfigWriteProtect].has_value(), read);

    // Clearing the log here leaves only this write's commands to search.
    link.server.clearExchangeLog();
    const TConfigValues values = Values({{ConfigOffset, 1}, {ConfigWriteProtect, WriteAllowed}});
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, build, values, {}), TChangeOutcome::Done);
    // The write ends Done either way; only the presence of the write-protect register write in the
    // log depends on the build.
    QCOMPARE(CommandsSent(link.server, "Ws").contains(QStringLiteral("Ws198:046")), written);
  }

  // The value goes out in count bytes at consecutive registers from 0x04, most significant first.
  // 300 in one byte keeps 300 mod 256 = 44. 70000 is 0x00011170, giving 0, 1, 17 and 112 at
  // registers 4 to 7, and the surrounding spaces are accepted. Empty text succeeds without any
  // write. Letters, or more than four bytes, fail before anything is sent.
  void writeValueText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("hexadecimal") << "0x10" << 1 << true << QStringList{"Ws016:004"};
    QTest::newRow("decimal") << "16" << 1 << true << QStringList{"Ws016:004"};
    QTest::newRow("256 in one byte") << "256" << 1 << true << QStringList{"Ws000:004"};
    QTest::newRow("300 in one byte") << "300" << 1 << true << QStringList{"Ws044:004"};
    QTest::newRow("four bytes, most significant first")
        << " 70000 " << 4 << true << QStringList{"Ws000:004", "Ws001:005", "Ws017:006", "Ws112:007"};
    QTest::newRow("empty") << "" << 1 << true << QStringList{};
    QTest::newRow("letters") << "abc" << 1 << false << QStringList{};
    QTest::newRow("five bytes") << "1" << 5 << false << QStringList{};
  }
  void writeValueText() {
    QFETCH(QString, text);
    QFETCH(int, count);
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // The bank is selected before the log is cleared, so its select command is not among the
    // expected writes.
    QVERIFY(SelectBank(0));
    link.server.clearExchangeLog();
    QTEST(WriteValueText(text, 0x04, quint8(count)), "result");
    QTEST(CommandsSent(link.server, "Ws"), "writes");
  }

  // 5000 is written to RAM only. After the power cycle, the four bytes at 0x04 read 16 again,
  // since RAM is refilled from non-volatile memory; once saved, 5000 survives.
  void unsavedWriteIsLostAndASavedOneKept() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QVERIFY(SelectBank(0) && WriteValue(5000, 0x04, 4));
    PowerCycleEncoder();
    QCOMPARE(EncoderField(link.server, 0, 0x04, 4), quint64(16));

    QVERIFY(SelectBank(0) && WriteValue(5000, 0x04, 4));
    QCOMPARE(SaveToNonVolatile(EncoderCommand::SaveConfiguration), TSaveOutcome::Saved);
    PowerCycleEncoder();
    QCOMPARE(EncoderField(link.server, 0, 0x04, 4), quint64(5000));
  }

  // The encoder is silent while it starts; the restart waits that out.
  void restartWaitsForTheEncoderToStart() {
    // After each power-up, the simulator stays silent for 150 ms.
    sim::Options options{.profile = "nivux"};
    options.bootDelayMs = 150;
    TSimulatedLink link(options);
    QVERIFY(link.open());
    PowerCycleEncoder();
    // PowerCycleEncoder waits out the start, so the first read succeeds. On failure, the message
    // shows the comm error.
    QVERIFY2(ReadRegisters(0x42, 1), qPrintable(CommErrorText));

    // Without the wait the first exchange meets a starting encoder.
    SwitchSupply(false);
    // Switching the supply directly skips that wait, and the read lands inside the 150 ms.
    SwitchSupply(true);
    QVERIFY(!ReadRegisters(0x42, 1));
  }

  // Writing 0 to the write-protect field locks the configuration.
  void lockCannotBeUndone() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, 9570, Values({{ConfigWriteProtect, 0}}), {}),
             TChangeOutcome::Done);
    bool locked = false;
    link.withModel([&](sim::Model &m) { locked = m.configurationLocked(); });
    QVERIFY(locked);

    const TConfigValues unlock = Values({{ConfigOffset, 7}, {ConfigWriteProtect, WriteAllowed}});
    // The locked encoder does not take the new values, so the write ends with a restart instead of
    // Done.
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, 9570, unlock, {}), TChangeOutcome::Restarted);
    // The factory reset still completes and resets the offset to 0, but the lock stays: write
    // protect reads 0 afterwards.
    QCOMPARE(ResetToFactorySettings({}), TChangeOutcome::Done);
    TConfiguration config;
    QVERIFY(ReadConfigurationRegisters(TConfigLayout::A, 9570, config));
    QCOMPARE(config.Fields[ConfigWriteProtect], std::optional<quint64>(0));
    QCOMPARE(config.Fields[ConfigOffset], std::optional<quint64>(0));
  }

  // 999 is first saved to non-volatile memory. The reset must bring both RAM and the stored copy
  // back to 16.
  void factoryResetRestoresTheFactoryValues() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, 9570, Values({{ConfigPosFilterValue, 999}}), {}),
             TChangeOutcome::Done);
    QCOMPARE(EncoderField(link.server, 0, 0x04, 4, true), quint64(999));
    QCOMPARE(ResetToFactorySettings({}), TChangeOutcome::Done);
    QCOMPARE(EncoderField(link.server, 0, 0x04, 4), quint64(16));
    QCOMPARE(EncoderField(link.server, 0, 0x04, 4, true), quint64(16));
  }

  // The port vanishes in the middle of the write: no save command follows.
  void vanishingInterfaceStopsBeforeTheSave() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    link.withModel([&](sim::Model &m) {
      sim::Faults faults = m.faults();
      // The limit counts from the exchanges already made, so it lands inside this write.
      faults.unplugAfterExchanges = unsigned(link.server.exchanges()) + 3;  // bank select and two bytes
      m.setFaults(faults);
    });
    link.server.clearExchangeLog();
    // Even with the port gone, the write reports Restarted and leaves an error text behind.
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, 9570, Values({{ConfigOffset, 0x01020304}}), {}),
             TChangeOutcome::Restarted);
    QVERIFY(!CommErrorText.isEmpty());
    // Register 72 takes the key write that comes before the save command, as the preset's command
    // sequence shows. None may be sent.
    for (const QString &write : CommandsSent(link.server, "Ws"))
      QVERIFY2(!write.endsWith(QLatin1String(":072")), qPrintable(write));
  }

  // A write that fails part way restarts the encoder, which then runs its stored
  // configuration, not the half-new one.
  void failurePartWayRestartsTheEncoder() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // Dropped replies then fail after 200 ms instead of 5000.
    ReplyTimeoutMs = 200;
    const int powerUps = PowerUps(link.server);
    link.withModel([&](sim::Model &m) {
      sim::Faults faults = m.faults();
      faults.dropEveryNth = unsigned(m.exchanges()) + 4;  // the third byte of the offset
      m.setFaults(faults);
    });
    TChangeReport report;
    const TConfigValues values = Values({{ConfigPosFilterValue, 20}, {ConfigOffset, 0x01020304}});
    QCOMPARE(WriteConfigurationRegisters(TConfigLayout::A, 9570, values, {}, &report),
             TChangeOutcome::Restarted);
    QCOMPARE(PowerUps(link.server), powerUps + 1);
    // The two offset bytes that did arrive are gone after the restart, and the stored offset of 0
    // runs again.
    QCOMPARE(EncoderField(link.server, 0, 0, 4), quint64(0));
    // The fields go in the table's order: the offset first, the one that failed.
    QCOMPARE(report.Written, QStringList());
    // An offset only partly written counts as not written. It is followed by the fields never
    // tried and then the save.
    QCOMPARE(report.NotWritten, (QStringList{"Position Offset", "Pos Filter Value", "the save command"}));
    QCOMPARE(report.Left, TEncoderLeft::Restarted);
    QVERIFY(!report.Reason.isEmpty());
    // The report's reason is the same text as the global comm error.
    QCOMPARE(report.Reason, CommErrorText);
  }

  // How far a change got, for the message of one that did not end as it should.
  void changeReports_data() {
    // The outcome column is an int, since TChangeOutcome is not among the declared metatypes.
    QTest::addColumn<QString>("lostReply");  // the command whose reply never comes back
    QTest::addColumn<int>("operation");      // 0 write, 1 multiturn preset, 2 factory reset
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("notWritten");
    QTest::addColumn<TEncoderLeft>("left");
    const QStringList fields{"Position Offset", "Pos Filter Value"};
    // When the save's reply is lost, everything went out but is unconfirmed. A lost key reply
    // means the fields went out, then the restart; a lost bank select means nothing changed.
    QTest::newRow("write: save unconfirmed")
        << "Ws099:073" << 0 << int(TChangeOutcome::Unconfirmed) << (QStringList(fields) << "the save command")
        << QStringList() << TEncoderLeft::SaveUnconfirmed;
    QTest::newRow("write: key lost") << "Ws183:072" << 0 << int(TChangeOutcome::Restarted) << fields
                                     << QStringList{"the save command"} << TEncoderLeft::Restarted;
    QTest::newRow("write: bank select lost")
        << "Ws000:064" << 0 << int(TChangeOutcome::NothingChanged) << QStringList()
        << (QStringList(fields) << "the save command") << TEncoderLeft::Unchanged;
    // "Ws017:022" is the third counter byte: 70000 goes out as 0, 1, 17 and 112 at registers 20 to
    // 23. Losing its reply restarts the encoder with nothing counted as written.
    QTest::newRow("preset: command unconfirmed") << "Ws109:073" << 1 << int(TChangeOutcome::Unconfirmed)
                                                 << QStringList{"the multiturn counter", "the preset command"}
                                                 << QStringList() << TEncoderLeft::SaveUnconfirmed;
    QTest::newRow("preset: counter lost")
        << "Ws017:022" << 1 << int(TChangeOutcome::Restarted) << QStringList()
        << QStringList{"the multiturn counter", "the preset command"} << TEncoderLeft::Restarted;
    // In a factory reset, a lost key reply leaves the encoder unchanged. A lost command reply
    // leaves the reset unconfirmed.
    QTest::newRow("reset: key lost") << "Ws183:072" << 2 << int(TChangeOutcome::NothingChanged)
                                     << QStringList() << QStringList{"the factory reset command"}
                                     << TEncoderLeft::Unchanged;
    QTest::newRow("reset: command unconfirmed")
        << "Ws114:073" << 2 << int(TChangeOutcome::Unconfirmed) << QStringList{"the factory reset command"}
        << QStringList() << TEncoderLeft::SaveUnconfirmed;
  }
  void changeReports() {
    QFETCH(QString, lostReply);
    QFETCH(int, operation);
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    ReplyTimeoutMs = 200;
    link.withModel([&](sim::Model &m) {
      sim::Faults faults = m.faults();
      faults.dropReplyTo = lostReply.toStdString();
      m.setFaults(faults);
    });
    TChangeReport report;
    TChangeOutcome outcome = TChangeOutcome::Done;
    // The operation column picks which of the three changes runs against the same dropped reply.
    if (operation == 0)
      outcome = WriteConfigurationRegisters(
          TConfigLayout::A, 9570, Values({{ConfigOffset, 5}, {ConfigPosFilterValue, 20}}), {}, &report);
    else if (operation == 1)
      outcome = PresetMultiturnCounter(TConfigLayout::A, 70000, SwitchSupply, &report);
    else
      outcome = ResetToFactorySettings({}, &report);
    // The outcome is compared as an int to match its column.
    QTEST(int(outcome), "outcome");
    QTEST(report.Written, "written");
    QTEST(report.NotWritten, "notWritten");
    QTEST(report.Left, "left");
    QVERIFY(!report.Reason.isEmpty());
  }

  // A save whose reply was lost may have been carried out: the read-back tells.
  void readBackJudgesTheSave_data() {
    QTest::addColumn<QString>("lostReply");
    QTest::addColumn<bool>("stuckFilter");
    QTest::addColumn<TConfigWriteEnd>("end");
    QTest::addColumn<TEncoderLeft>("left");
    QTest::newRow("save unconfirmed, values held")
        << "Ws099:073" << false << TConfigWriteEnd::Done << TEncoderLeft::SaveUnconfirmed;
    QTest::newRow("save unconfirmed, values not held")
        << "Ws099:073" << true << TConfigWriteEnd::WriteFailed << TEncoderLeft::Restarted;
    // Here the save is confirmed, but the values read back differ, so the encoder is left Saved
    // with values that differ.
    QTest::newRow("saved, values not held") << "" << true << TConfigWriteEnd::Differs << TEncoderLeft::Saved;
  }
  void readBackJudgesTheSave() {
    QFETCH(QString, lostReply);
    QFETCH(bool, stuckFilter);
    // The stuck cell is register 0x07 of bank 0, the last byte of the four-byte field at 0x04 that
    // the position filter value occupies, so 20 never holds there.
    TSimulatedLink link(sim::Options{
        .profile = "nivux", .faults = {.stuckCellBank = stuckFilter ? 0 : -1, .stuckCellAddress = 0x07}});
    QVERIFY(link.open());
    ReplyTimeoutMs = 200;
    link.withModel([&](sim::Model &m) {
      sim::Faults faults = m.faults();
      faults.dropReplyTo = lostReply.toStdString();
      m.setFaults(faults);
    });
    const TConfigWriteResult result = WriteConfigurationValues(
        TConfigLayout::A, 9570, Values({{ConfigOffset, 5}, {ConfigPosFilterValue, 20}}), 19, {});
    QTEST(result.End, "end");
    QTEST(result.Report.Left, "left");
    // The differing list is filled exactly when the stuck cell spoils the read-back.
    QCOMPARE(result.Differing.isEmpty(), !stuckFilter);
  }

  // The log must show the bank select, then the counter's four bytes at registers 20 to 23 most
  // significant first (70000 as 0, 1, 17, 112), then the key and the apply command.
  void multiturnPresetWritesTheCounterThenApplies() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    link.server.clearExchangeLog();
    QCOMPARE(PresetMultiturnCounter(TConfigLayout::A, 70000, SwitchSupply), TChangeOutcome::Done);
    QCOMPARE(CommandsSent(link.server, "Ws"), (QStringList{"Ws000:064", "Ws000:020", "Ws001:021", "Ws017:022",
                                                           "Ws112:023", "Ws183:072", "Ws109:073"}));
    QCOMPARE(EncoderField(link.server, 0, 0x14, 4), quint64(70000));
  }
};

// Runs as a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestConfigurationOperations)
#include "tst_configurationoperations.moc"
