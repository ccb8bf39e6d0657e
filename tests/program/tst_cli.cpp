// lumivatra-cli as a process against the simulator: each command's result and exit
// status, and, for every write, that a refused command sends nothing to the encoder
// and an accepted one leaves it holding what was asked.

#include "CliProcess.h"

#include <QFile>
#include <QJsonArray>

#include <csignal>

namespace {

// Returns an empty array when the file cannot be opened, so the polls below simply try again until
// the file exists.
QByteArray Contents(const QString &fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool WriteText(const QString &fileName, const QByteArray &text) {
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The write-protect register's address in the configuration bank.
constexpr int WriteProtectAddress = 0x2E;

}  // namespace

// Exit statuses used below: 0 success, 1 an encoder that refuses or fails, 2 a refused argument or
// a missing --yes or --allow-lock flag, 3 no interface, 4 no encoder, 5 a file that cannot be
// read, parsed or written.
class TestCli : public QObject {
  Q_OBJECT

 private slots:
  // The program needs no display and never loads Qt Widgets.
  void runsWithoutDisplayOrWidgets() {
    // The process is started here and not through RunCli, so its memory map can be read while it
    // runs; 100 readings 20 ms apart keep it alive long enough for that.
    TCliEncoder encoder;
    QProcessEnvironment environment = CliEnvironment();
    // With every display variable removed, a program that needed a display would fail to start its
    // platform.
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
      environment.remove(QString::fromLatin1(variable));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMIVATRA_CLI),
                  {"--port", encoder.port(), "position", "--count", "100", "--interval", "20"});
    QVERIFY(process.waitForStarted());
    QByteArray maps;
    // Retried until the serial-port library is loaded; only then does the missing Widgets library
    // in /proc/<pid>/maps prove something.
    QTRY_VERIFY(
        (maps = Contents(QStringLiteral("/proc/%1/maps").arg(process.processId()))).contains("SerialPort"));
    QVERIFY(!maps.contains("Widgets"));
    // Nor Qt Gui, whose graphics libraries would double the time to start.
    QVERIFY(!maps.contains("libQt6Gui"));
    QVERIFY(process.waitForFinished(CliTimeoutMs));
    QCOMPARE(process.exitCode(), 0);
  }

  void identifiesEachFamily_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("partPrefix");
    QTest::addColumn<QString>("dataSheet");
    QTest::newRow("NivUX") << "nivux" << 2 << "QD"
                           << "complete";
    QTest::newRow("NivUX bank 2") << "nivux-b2" << 3 << "NU150"
                                  << "complete";
    QTest::newRow("Dravo") << "dravo" << 4 << "KX064"
                           << "complete";
    // A foreign encoder reports family 0; the empty prefix matches any part number.
    QTest::newRow("foreign") << "foreign" << 0 << ""
                             << "complete";
  }
  void identifiesEachFamily() {
    QFETCH(QString, profile);
    QFETCH(int, family);
    QFETCH(QString, partPrefix);
    QFETCH(QString, dataSheet);
    TCliEncoder encoder(profile.toStdString());
    const TCliResult result = encoder.run({"identify"});
    QCOMPARE(result.Status, 0);
    const QJsonObject identity = result.record(QStringLiteral("encoder"));
    QCOMPARE(identity.value("family").toInt(), family);
    QVERIFY(identity.value("part-number").toString().startsWith(partPrefix));
    QCOMPARE(identity.value("data-sheet").toString(), dataSheet);
    QCOMPARE(identity.value("port").toString(), encoder.port());
    int multiturn = 0, singleturn = 0;
    encoder.server.withModel([&](sim::Model &m) {
      multiturn = m.profile().multiturnBits;
      singleturn = m.profile().singleturnBits;
    });
    // Every row has a complete data sheet, so the bit counts are checked for each family against
    // the simulator's profile.
    if (dataSheet == QLatin1String("complete")) {
      QCOMPARE(identity.value("multiturn-bits").toInt(), multiturn);
      QCOMPARE(identity.value("singleturn-bits").toInt(), singleturn);
      QCOMPARE(identity.value("data-sheet-profile-checksum-ok").toBool(), true);
    }
  }

  // Where the link ends: no interface, an interface without encoder, a wrong data sheet.
  void connectionProblemsHaveTheirStatus_data() {
    QTest::addColumn<QString>("profile");  // empty: no interface at all
    QTest::addColumn<bool>("badChecksum");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // The port path does not exist, so no simulator is needed for this row.
    QTest::newRow("no interface") << "" << false << 3 << "/nonexistent/lumivatra-cli-port: not found";
    QTest::newRow("no encoder") << "none" << false << 4 << "No encoder answers";
    QTest::newRow("data-sheet checksum") << "nivux" << true << 1 << "A checksum of the data sheet is wrong";
  }
  void connectionProblemsHaveTheirStatus() {
    QFETCH(QString, profile);
    QFETCH(bool, badChecksum);
    QFETCH(int, status);
    QFETCH(QString, error);
    TCliResult result;
    if (profile.isEmpty()) {
      result = RunCli({"--json", "--port", "/nonexistent/lumivatra-cli-port", "identify"});
    } else {
      TCliEncoder encoder(sim::Options{.profile = profile.toStdString(),
                                       .faults = sim::Faults{.badEdsCommonChecksum = badChecksum}});
      result = encoder.run({"identify"});
    }
    QCOMPARE(result.Status, status);
    QVERIFY2(result.Err.contains(error), qPrintable(result.Err));
    // The JSON error record carries the same status as the exit code.
    QCOMPARE(result.record(QStringLiteral("error")).value("status").toInt(), status);
  }

  void portsTellWhatEachPortIs() {
    TCliEncoder encoder;
    const QString missing = encoder.file(QStringLiteral("missing"));
    // LUMIVATRA_PORTS takes a colon-separated list; here it holds one live port and one missing
    // path.
    const TCliResult result =
        RunCli({"--json", "ports"}, CliEnvironment(encoder.port() + QLatin1Char(':') + missing));
    QCOMPARE(result.Status, 0);
    QHash<QString, QString> outcomes;
    for (const QJsonObject &port : result.records(QStringLiteral("port")))
      outcomes.insert(port.value("port").toString(), port.value("outcome").toString());
    QCOMPARE(outcomes.value(encoder.port()), QStringLiteral("interface"));
    QCOMPARE(outcomes.value(missing), QStringLiteral("not-found"));

    // Without --json the output is plain text; when no port holds an interface, ports exits with
    // 3, like the no-interface case of identify.
    const TCliResult none = RunCli({"ports"}, CliEnvironment(missing));
    QCOMPARE(none.Status, 3);
    QVERIFY(none.Out.contains(missing + QStringLiteral(": not found")));
  }

  void positionReadingsCarryTheFrameBits() {
    // The frameWarning fault sets the warning bit in every frame, while the CRC stays good.
    TCliEncoder encoder(sim::Options{.profile = "nivux", .faults = sim::Faults{.frameWarning = true}});
    encoder.server.withModel([](sim::Model &m) { m.setPosition(3, 1000); });
    const TCliResult result = encoder.run({"position", "--count", "3", "--interval", "0"});
    QCOMPARE(result.Status, 0);
    const QList<QJsonObject> readings = result.records(QStringLiteral("position"));
    QCOMPARE(readings.size(), 3);
    for (const QJsonObject &reading : readings) {
      QCOMPARE(reading.value("mt").toInt(), 3);
      QCOMPARE(reading.value("st").toInt(), 1000);
      QCOMPARE(reading.value("crc-ok").toBool(), true);
      QCOMPARE(reading.value("warning-bit").toBool(), true);
      QCOMPARE(reading.value("error-bit").toBool(), false);
      QCOMPARE(reading.value("unit").toString(), QStringLiteral("deg"));
    }
    // The reading field counts the readings from 1, so the third one carries 3.
    QCOMPARE(readings.last().value("reading").toInt(), 3);

    // An encoder that stops answering: readings without a frame fail the command.
    encoder.server.withModel([](sim::Model &m) { m.setEncoderPresent(false); });
    const TCliResult gone = encoder.run({"position"});
    // A silent encoder gives status 4, the same as no encoder at identify.
    QCOMPARE(gone.Status, 4);
  }

  void statusIsDecodedForTheFamily_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("lamp");
    QTest::newRow("NivUX") << "nivux"
                           << "nivux-status"
                           << "Signal Lost";
    QTest::newRow("Dravo") << "dravo"
                           << "dravo-status"
                           << "Error";
  }
  void statusIsDecodedForTheFamily() {
    QFETCH(QString, profile);
    QFETCH(QString, record);
    QFETCH(QString, lamp);
    TCliEncoder encoder(profile.toStdString());
    // NivUX 0x0020: signal lost; Dravo 0x0200: the general error bit.
    encoder.server.withModel([&](sim::Model &m) { m.setStatusWord(profile == "nivux" ? 0x0020 : 0x0200); });
    const TCliResult result = encoder.run({"status"});
    QCOMPARE(result.Status, 0);
    const QJsonObject status = result.record(record);
    // Only the length of the word string is checked: 16 characters.
    QVERIFY(status.value("word").toString().size() == 16);
    QHash<QString, QString> states;
    for (const QJsonValue &indicator : status.value("indicators").toArray())
      states.insert(indicator["name"].toString(), indicator["state"].toString());
    QCOMPARE(states.value(lamp), QStringLiteral("error"));
    QCOMPARE(states.value(QStringLiteral("Signal High")), QStringLiteral("off"));
  }

  // The foreign profile has no status decoding, so the command is refused with 1.
  void statusOfAnotherFamilyIsRefused() {
    TCliEncoder encoder("foreign");
    const TCliResult result = encoder.run({"status"});
    QCOMPARE(result.Status, 1);
    QVERIFY(result.Err.contains("not supported for this encoder"));
  }

  void bankIsReadOrItsRefusalTold() {
    TCliEncoder encoder;
    const TCliResult result = encoder.run({"read-bank", "40"});
    QCOMPARE(result.Status, 0);
    const QJsonArray registers = result.record(QStringLiteral("bank")).value("registers").toArray();
    // Compared against the live registers, since the stored flag is not given.
    const std::array<quint8, 64> expected = EncoderBank(encoder.server, 40);
    QCOMPARE(registers.size(), 64);
    for (int address = 0; address < 64; ++address)
      QCOMPARE(registers[address].toInt(), int(expected[address]));

    const TCliResult refused = encoder.run({"read-bank", "100"});
    QCOMPARE(refused.Status, 1);
    // Bank 100 is refused with 1 before it is read.
    QVERIFY(refused.Err.contains("Bank 100 not available"));
  }

  void exportedFileIsWrittenWholeOrNotAtAll() {
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("banks.csv"));
    const TCliResult result = encoder.run({"export-banks", fileName});
    QCOMPARE(result.Status, 0);
    const QList<QByteArray> lines = Contents(fileName).split('\n');
    QVERIFY(lines.first().startsWith("NivUX banks;"));
    // The third line is compared against bank 0's first stored byte read straight from the
    // simulator.
    QCOMPARE(lines[2], QByteArray("0;64;") + QByteArray::number(EncoderBank(encoder.server, 0)[0]) + "\r");

    const TCliResult unwritable =
        encoder.run({"export-banks", encoder.file(QStringLiteral("no/such/folder.csv"))});
    // A path in a folder that does not exist gives 5.
    QCOMPARE(unwritable.Status, 5);
  }

  void configurationIsWrittenSavedAndReadBack() {
    TCliEncoder encoder;
    // multiturn-arc is given in hex and stored as 16, so both number forms are accepted.
    const TCliResult result = encoder.run({"config", "write", "position-offset=1234", "multiturn-arc=0x10"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    // Both fields are checked in stored memory, so the write was saved and not only applied.
    QCOMPARE(EncoderField(encoder.server, ConfigBank, OffsetAddress, 4, true), 1234u);
    QCOMPARE(EncoderField(encoder.server, ConfigBank, 0x18, 1, true), 16u);
    const QJsonObject readBack = result.record(QStringLiteral("configuration"));
    QCOMPARE(readBack.value("position-offset").toInt(), 1234);
    QVERIFY(readBack.value("differing").toArray().isEmpty());
    QCOMPARE(encoder.run({"config", "read"}).record("configuration").value("multiturn-arc").toInt(), 16);
  }

  void valueTheEncoderDoesNotKeepFailsTheWrite() {
    TCliEncoder encoder(sim::Options{
        .profile = "nivux", .faults = {.stuckCellBank = ConfigBank, .stuckCellAddress = OffsetAddress + 3}});
    const TCliResult result = encoder.run({"config", "write", "position-offset=1234"});
    QCOMPARE(result.Status, 1);
    QVERIFY2(result.Err.contains("position-offset: written 1234, the encoder holds 1279"),
             qPrintable(result.Err));
    QCOMPARE(result.record(QStringLiteral("configuration")).value("differing").toArray(),
             QJsonArray{QStringLiteral("position-offset")});
  }

  // Every check before the first write: nothing reaches the encoder.
  void refusedConfigurationWriteSendsNothing_data() {
    QTest::addColumn<QString>("firmware");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    // The write-protect field is written on this build but not on 2.5.8.9573, as the last row
    // shows.
    const QString build = QStringLiteral("2.5.8.9570");
    // write-protect=0 would lock the encoder, so it is refused with 2 unless --allow-lock is
    // given.
    QTest::newRow("would lock") << build << false << QStringList{"write-protect=0"} << 2
                                << "give --allow-lock";
    // Setting write-protect to 0 in both live and stored memory locks the encoder; the refusal is
    // 1 because it comes from the encoder's state, not from the arguments.
    QTest::newRow("locked") << build << true << QStringList{"position-offset=1"} << 1
                            << "write protected (0x0";
    QTest::newRow("not a number") << build << false << QStringList{"position-offset=12a"} << 2
                                  << "is not a number";
    QTest::newRow("beyond the register")
        << build << false << QStringList{"multiturn-arc=256"} << 2 << "256 is out of range (0 to 255)";
    // The offset's range comes from the encoder's resolution, which is narrower than the register.
    QTest::newRow("beyond the resolution") << build << false << QStringList{"position-offset=524288"} << 2
                                           << "Position Offset: 524288 is out of range (0 to 524287)";
    QTest::newRow("field the firmware lacks")
        << QStringLiteral("2.5.8.9573") << false << QStringList{"write-protect=0xC6"} << 1
        << "does not take write-protect";
  }
  void refusedConfigurationWriteSendsNothing() {
    QFETCH(QString, firmware);
    QFETCH(bool, locked);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, error);
    TCliEncoder encoder(sim::Options{.profile = "nivux",
                                     .variant = {.firmware = sim::parse_firmware(firmware.toStdString())}});
    if (locked)
      encoder.server.withModel([](sim::Model &m) {
        m.setReg(ConfigBank, WriteProtectAddress, 0);
        m.setStoredReg(ConfigBank, WriteProtectAddress, 0);
      });
    encoder.server.clearExchangeLog();
    const TCliResult result = encoder.run(QStringList{"config", "write"} + arguments);
    QCOMPARE(result.Status, status);
    QVERIFY2(result.Err.contains(error), qPrintable(result.Err));
    QVERIFY(result.Err.contains("Nothing was written"));
    // Bank selections may still have been sent; changesSent leaves them out.
    QCOMPARE(encoder.changesSent(), QStringList());
  }

  void lockingNeedsItsFlag() {
    TCliEncoder encoder;
    const TCliResult result = encoder.run({"config", "write", "write-protect=0x5A", "--allow-lock"});
    QCOMPARE(result.Status, 0);
    // With --allow-lock the value is written and saved.
    QCOMPARE(EncoderField(encoder.server, ConfigBank, WriteProtectAddress, 1, true), 0x5Au);
  }

  // One encoder's settings given to the next, read back and compared.
  void profileCarriesTheConfigurationToTheNextEncoder() {
    TCliEncoder first;
    QCOMPARE(first.run({"config", "write", "position-offset=77"}).Status, 0);
    const QString fileName = first.file(QStringLiteral("line.profile"));
    QCOMPARE(first.run({"config", "save", fileName}).Status, 0);
    // The saved profile holds the offset as a name=value line of its own.
    QVERIFY(Contents(fileName).contains("\nposition-offset=77\n"));

    TCliEncoder next;
    const TCliResult applied = next.run({"config", "apply", fileName});
    QVERIFY2(applied.Status == 0, qPrintable(applied.Err));
    // The next encoder ends up with the first one's offset in stored memory.
    QCOMPARE(EncoderField(next.server, ConfigBank, OffsetAddress, 4, true), 77u);

    // A profile value the encoder does not take shows as a difference.
    TCliEncoder newer(
        sim::Options{.profile = "nivux", .variant = {.firmware = sim::parse_firmware("2.5.8.9573")}});
    QVERIFY(WriteText(fileName, "Lumivatra configuration profile 1\nlayout=A\nwrite-protect=0x5A\n"));
    const TCliResult differs = newer.run({"config", "apply", fileName, "--allow-lock"});
    QCOMPARE(differs.Status, 1);
    // The newer firmware does not take write-protect, so the applied 0x5A reads back as 0xC6 and
    // the apply exits with 1.
    QVERIFY(differs.Err.contains("write-protect: written 0x5A, the encoder holds 0xC6"));

    // A faulty profile is refused whole.
    QVERIFY(
        WriteText(fileName, "Lumivatra configuration profile 1\nlayout=A\nposition-offset=5\nfilter=1\n"));
    // The same next encoder is used again; clearing the log first makes sure changesSent sees only
    // the faulty apply.
    next.server.clearExchangeLog();
    const TCliResult faulty = next.run({"config", "apply", fileName});
    QCOMPARE(faulty.Status, 5);
    QVERIFY(faulty.Err.contains("Line 4: unknown name \"filter\""));
    QCOMPARE(next.changesSent(), QStringList());
  }

  void zeroPresetMakesThePositionTheZero() {
    TCliEncoder encoder;
    encoder.server.withModel([](sim::Model &m) { m.setPosition(5, 1000); });
    const TCliResult result = encoder.run({"zero"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    const QJsonObject zero = result.record(QStringLiteral("zero"));
    QCOMPARE(zero.value("position").toInt(), 1000);
    // The new zero lies two counts before the present position, so afterwards the encoder reads 2
    // counts past zero, with its turn count preset to 0.
    QCOMPARE(zero.value("new-zero").toInt(), 998);
    QCOMPARE(EncoderField(encoder.server, ConfigBank, OffsetAddress, 4, true), 998u);
    const TCliResult position = encoder.run({"position"});
    QCOMPARE(position.record(QStringLiteral("position")).value("mt").toInt(), 0);
    QCOMPARE(position.record(QStringLiteral("position")).value("st").toInt(), 2);
  }

  void multiturnCounterIsPresetAndChecked() {
    TCliEncoder encoder;
    const TCliResult result = encoder.run({"multiturn", "42"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    QCOMPARE(result.record(QStringLiteral("multiturn")).value("mt").toInt(), 42);

    // A singleturn profile has no counter to preset, so the command is refused with 1 and nothing
    // is written.
    TCliEncoder singleturn("nivux-st");
    singleturn.server.clearExchangeLog();
    QCOMPARE(singleturn.run({"multiturn", "1"}).Status, 1);
    QCOMPARE(singleturn.changesSent(), QStringList());
  }

  void factoryResetNeedsYes() {
    TCliEncoder encoder;
    // A nonzero stored byte in the offset lets the reset show that it cleared it.
    encoder.server.withModel([](sim::Model &m) { m.setStoredReg(ConfigBank, OffsetAddress + 3, 9); });
    encoder.server.clearExchangeLog();
    const TCliResult refused = encoder.run({"factory-reset"});
    QCOMPARE(refused.Status, 2);
    // Without --yes the reset is refused with 2 and nothing is sent.
    QVERIFY(refused.Err.contains("give --yes"));
    QCOMPARE(encoder.changesSent(), QStringList());

    const TCliResult reset = encoder.run({"factory-reset", "--yes"});
    QVERIFY2(reset.Status == 0, qPrintable(reset.Err));
    QCOMPARE(EncoderField(encoder.server, ConfigBank, OffsetAddress, 4, true), 0u);
    // The record is the configuration read back after the reset.
    QCOMPARE(reset.record(QStringLiteral("configuration")).value("position-offset").toInt(), 0);
  }

  void userMemoryGoesToAFileAndBack() {
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("user.csv"));
    QCOMPARE(encoder.run({"usermem", "save", fileName}).Status, 0);
    QByteArray content = Contents(fileName);
    QVERIFY(content.startsWith("NivUX user memory;"));
    QVERIFY(content.contains("\r\n48;5;0\r\n"));
    // The edited line gives its value in hex, which load accepts.
    content.replace("\r\n48;5;0\r\n", "\r\n48;5;0x5A\r\n");
    QVERIFY(WriteText(fileName, content));
    const TCliResult loaded = encoder.run({"usermem", "load", fileName});
    QVERIFY2(loaded.Status == 0, qPrintable(loaded.Err));
    QCOMPARE(EncoderBank(encoder.server, 48, true)[5], quint8(0x5A));

    // One bad line and nothing is written.
    QVERIFY(WriteText(fileName, content + "49;64;1\r\n"));
    encoder.server.clearExchangeLog();
    const TCliResult faulty = encoder.run({"usermem", "load", fileName});
    QCOMPARE(faulty.Status, 5);
    QCOMPARE(encoder.changesSent(), QStringList());
    QCOMPARE(encoder.run({"usermem", "load", encoder.file(QStringLiteral("missing.csv"))}).Status, 5);
  }

  void userMemoryTestNeedsYesAndPasses() {
    TCliEncoder encoder;
    encoder.server.clearExchangeLog();
    // The test is destructive, so without --yes it exits with 2 and sends nothing.
    QCOMPARE(encoder.run({"usermem", "test"}).Status, 2);
    QCOMPARE(encoder.changesSent(), QStringList());
    const TCliResult test = encoder.run({"usermem", "test", "--yes"});
    QVERIFY2(test.Status == 0, qPrintable(test.Err));
    QCOMPARE(test.record(QStringLiteral("user-memory-test")).value("passed").toBool(), true);

    // With the save lost at power-off the test finds a difference and exits with 1.
    TCliEncoder lossy(sim::Options{.profile = "nivux", .faults = sim::Faults{.userSaveLost = true}});
    const TCliResult lost = lossy.run({"usermem", "test", "--yes"});
    QCOMPARE(lost.Status, 1);
    QVERIFY(lost.Err.contains("The user-memory test failed"));
  }

  void errorMapGoesToAFileAndBack() {
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("map.csv"));
    // The stored bytes of bank 8 before any change, to compare with after the load.
    const std::array<quint8, 64> before = EncoderBank(encoder.server, 8, true);
    QCOMPARE(encoder.run({"errmap", "save", fileName}).Status, 0);
    QVERIFY(Contents(fileName).startsWith("NivUX Error Map;"));

    encoder.server.clearExchangeLog();
    const TCliResult refused = encoder.run({"errmap", "zero"});
    QCOMPARE(refused.Status, 2);
    QCOMPARE(encoder.changesSent(), QStringList());

    QCOMPARE(encoder.run({"errmap", "zero", "--yes"}).Status, 0);
    // Zeroing leaves bank 8's stored bytes all zero; loading the saved file brings back the bytes
    // from before.
    QCOMPARE(EncoderBank(encoder.server, 8, true), (std::array<quint8, 64>{}));
    const TCliResult loaded = encoder.run({"errmap", "load", fileName, "--yes"});
    QVERIFY2(loaded.Status == 0, qPrintable(loaded.Err));
    QCOMPARE(EncoderBank(encoder.server, 8, true), before);
    QCOMPARE(loaded.record(QStringLiteral("error-map")).value("verified").toBool(), true);
  }

  void errorMapChecksAreMadeFirst() {
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("map.csv"));
    // A file with a single point is rejected with 5 before any write.
    QVERIFY(WriteText(fileName, "NivUX Error Map;x\r\nPoint;Value\r\n0;1\r\n"));
    encoder.server.clearExchangeLog();
    const TCliResult shortFile = encoder.run({"errmap", "load", fileName, "--yes"});
    QCOMPARE(shortFile.Status, 5);
    QCOMPARE(encoder.changesSent(), QStringList());

    // A 16-bit map takes no file.
    TCliEncoder wide("nivux-b2");
    QCOMPARE(wide.run({"errmap", "save", fileName}).Status, 0);
    wide.server.clearExchangeLog();
    const TCliResult unsupported = wide.run({"errmap", "load", fileName, "--yes"});
    QCOMPARE(unsupported.Status, 1);
    QVERIFY(unsupported.Err.contains("not supported for this encoder"));
    QCOMPARE(wide.changesSent(), QStringList());
  }

  void selfCalibrationReportsItsOutcome_data() {
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    // A 0.3 s calibration well within the 2 s time-out succeeds; told is empty, so any stderr
    // passes.
    QTest::newRow("success") << "success" << 0.3 << QStringList{"--arc", "360", "--timeout", "2"} << 0 << "";
    // The encoder answers that it did not succeed, which gives 1.
    QTest::newRow("out of range") << "out-of-range" << 0.3 << QStringList{} << 1 << "did not succeed";
    // Not a lost encoder: it is still at work.
    QTest::newRow("time-out reached")
        << "success" << 30.0 << QStringList{"--timeout", "1"} << 1
        << "Self-calibration did not finish within 1 s; the encoder may still be calibrating.";
    // An arc of 70000 is refused as an argument, with 2.
    QTest::newRow("bad arc") << "success" << 0.3 << QStringList{"--arc", "70000"} << 2 << "out of range";
  }
  void selfCalibrationReportsItsOutcome() {
    QFETCH(QString, outcome);
    QFETCH(double, seconds);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, told);
    TCliEncoder encoder(
        sim::Options{.profile = "nivux",
                     .selfCalibration = {.seconds = seconds,
                                         .outcome = *sim::self_cal_outcome_named(outcome.toStdString())}});
    const TCliResult result = encoder.run(QStringList{"selfcal"} + arguments);
    QVERIFY2(result.Status == status, qPrintable(result.Err));
    QVERIFY2(result.Err.contains(told), qPrintable(result.Err));
    if (status == 0) {
      const QJsonObject calibration = result.record(QStringLiteral("self-calibration"));
      QCOMPARE(calibration.value("successful").toBool(), true);
      // No eccentricity is set in these options, so 12 is the simulator's own value.
      QCOMPARE(calibration.value("eccentricity-um").toInt(), 12);
    }
  }

  void powerCycleTellsEveryJump() {
    TCliEncoder steady;
    const TCliResult clean = steady.run({"power-cycle", "2"});
    QVERIFY2(clean.Status == 0, qPrintable(clean.Err));
    QCOMPARE(clean.record(QStringLiteral("power-cycle")).value("power-ups").toInt(), 2);
    // The simulator counts the same two power-ups that the program reports.
    QCOMPARE(PowerUps(steady.server), 2);

    TCliEncoder jumping(sim::Options{.profile = "nivux", .faults = sim::Faults{.powerUpJumpCounts = 50000}});
    const TCliResult jumped = jumping.run({"power-cycle", "2"});
    QCOMPARE(jumped.Status, 1);
    // The misread power-up and the next, which reads right again.
    QCOMPARE(jumped.record(QStringLiteral("power-cycle")).value("jumps").toInt(), 2);
    QCOMPARE(jumped.record(QStringLiteral("power-up")).value("problem").toString(), QStringLiteral("jump"));
    // A minimum delay above the maximum is refused as an argument, with 2.
    QCOMPARE(steady.run({"power-cycle", "1", "--min-delay", "300", "--max-delay", "200"}).Status, 2);
  }

  void noiseIsMeasured() {
    TCliEncoder encoder(sim::Options{.profile = "nivux", .positionNoise = 3.0});
    const TCliResult result = encoder.run({"noise", "--signal-level"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    const QJsonObject noise = result.record(QStringLiteral("noise"));
    // 500 samples, as the noise command takes them.
    QCOMPARE(noise.value("samples").toInt(), 500);
    // Noise of 3.0 in the simulator's positions must show a standard deviation above 0.5.
    QVERIFY(noise.value("position").toObject().value("standard-deviation").toDouble() > 0.5);
    // The filter setting is reported as a string.
    QCOMPARE(noise.value("position-filter").toString(), QStringLiteral("16"));
    QVERIFY(noise.value("mean-signal-level").toDouble() > 0);
  }

  void recordingsHaveTheWindowsFormat_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("fields");
    // fields counts the semicolons, and each header has one after every column, so the value
    // equals the header's number of columns.
    QTest::newRow("fast") << "fast" << QByteArray("Time(ms);RX;MT;ST;Error;") << 5;
    QTest::newRow("detail") << "detail" << QByteArray("Time(ms);MT;ST;Error;DetailedStatus;SignalLevel;")
                            << 6;
    QTest::newRow("super-fast") << "super-fast" << QByteArray("Time(ms);RX;MT;ST;Error;") << 5;
  }
  void recordingsHaveTheWindowsFormat() {
    QFETCH(QString, mode);
    QFETCH(QByteArray, header);
    QFETCH(int, fields);
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("recording.csv"));
    const TCliResult result = encoder.run({"record", mode, fileName, "--seconds", "1"});
    QVERIFY2(result.Status == 0, qPrintable(result.Err));
    QList<QByteArray> lines = Contents(fileName).split('\n');
    // Every line ends in CRLF, so after the split on '\n' each piece keeps its '\r'.
    QCOMPARE(lines.takeFirst(), header + '\r');
    lines.removeLast();  // after the last line end
    QVERIFY(lines.size() >= 2);
    for (const QByteArray &line : lines) {
      QVERIFY(line.endsWith(";\r"));
      QCOMPARE(int(line.count(';')), fields);
    }
    // The time column runs to the end of the recording time.
    QVERIFY(lines.last().split(';').first().toDouble() > 900);
  }

  // Ctrl+C ends a recording without a time at its next reading, the file whole.
  void interruptEndsAnOpenEndedRecording() {
    TCliEncoder encoder;
    const QString fileName = encoder.file(QStringLiteral("open.csv"));
    QProcess process;
    process.setProcessEnvironment(CliEnvironment());
    // --seconds 0 records with no end time; readings come every 5 ms.
    process.start(QStringLiteral(LUMIVATRA_CLI), {"--port", encoder.port(), "record", "fast", fileName,
                                                  "--seconds", "0", "--interval", "5"});
    QVERIFY(process.waitForStarted());
    // Every line is on the disk within a second.
    QTRY_VERIFY_WITH_TIMEOUT(Contents(fileName).count('\n') > 3, 10000);
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(CliTimeoutMs));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QByteArray content = Contents(fileName);
    // The last line is complete: the interrupt is not cutting a line in half.
    QVERIFY(content.endsWith(";\r\n"));
    // The summary on stdout names the number of lines written.
    QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QLatin1String(" lines in ")));
  }

  void recordingRefusals() {
    TCliEncoder encoder;
    // super-fast cannot run without an end time, so it is refused with 2.
    QCOMPARE(encoder.run({"record", "super-fast", encoder.file("x.csv"), "--seconds", "0"}).Status, 2);
    QCOMPARE(encoder.run({"record", "fast", encoder.file("no/such/folder/x.csv"), "--seconds", "1"}).Status,
             5);
    TCliEncoder dravo("dravo");
    // Detail mode on a Dravo encoder is refused with 1.
    QCOMPARE(dravo.run({"record", "detail", dravo.file("x.csv"), "--seconds", "1"}).Status, 1);
  }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
