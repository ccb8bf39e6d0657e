// The "Error Map" page against the simulator: the read of each layout with its chart
// and checksum report, the save to a file and the load back (byte for byte, values
// beyond a byte included), the zero map, and what the page says when a file, a write
// or the save fails.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "FileDialogAnswer.h"
#include "RecordRows.h"
#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "logic/config/ErrorMap.h"
#include "operations/SimInspection.h"
#include "window/shell/ChartSeries.h"

namespace {

// Identifies the encoder, shows the error-map tab, then stops the loop timer so only the test's
// clicks talk to the simulator. A failed QVERIFY here returns from this helper only; the calling
// test goes on.
void OpenErrorMap(TSimulatedWindow &sim) {
  QVERIFY(sim.identify());
  sim.window.SetPageVisible(sim.window.TabNivUXErrorMap, true);
  sim.window.Page->setCurrentWidget(sim.window.TabNivUXErrorMap);
  sim.window.LoopTimer->stop();
}

// The bytes of the 8-bit map of banks 8-15 as the encoder holds them.
std::vector<quint8> MapBytes(sim::PtyServer &server, bool stored) {
  // Collects 8 banks × 64 registers = 512 bytes, bank by bank. When stored is true, it reads the
  // model's storedReg copy instead of the live registers.
  std::vector<quint8> bytes;
  server.withModel([&](sim::Model &m) {
    for (int bank = 8; bank < 16; ++bank)
      for (int address = 0; address < 64; ++address)
        bytes.push_back(stored ? m.storedReg(bank, address) : m.reg(bank, address));
  });
  return bytes;
}

QByteArray ReadFile(const QString &name) {
  QFile file(name);
  // Returns an empty array when the file cannot be opened, so a later comparison fails instead of
  // the test crashing.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a map file of 512 points, each with the value, under line 1; the name is
// returned.
QString WriteMapFile(const QTemporaryDir &folder, const QByteArray &line1, int value,
                     const std::function<void(QByteArray &)> &edit = {}) {
  QByteArray content = line1 + "\r\nPoint;Value\r\n";
  for (int point = 0; point < 512; ++point)
    content += QByteArray::number(point) + ';' + QByteArray::number(value) + "\r\n";
  // The optional edit runs on the whole content before it is written, so a test can put a fault
  // into the file.
  if (edit) edit(content);
  // The name is always "map.csv", so a second call in the same folder overwrites the first file.
  const QString name = folder.filePath(QStringLiteral("map.csv"));
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
    qFatal("cannot write %s", qPrintable(name));
  return name;
}

// The prefix the page puts before the list of faults found in a map file.
const QString MapLoadErrors =
    QStringLiteral("Errors were encountered during loading / writting error map:\r\n");

}  // namespace

class TestErrorMapPage : public QObject {
  Q_OBJECT

 private slots:
  void readChartsTheMap_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("firstLines");
    QTest::addColumn<bool>("offered");
    // The 8-bank map charts 512 points from page 8. The 4-bank map charts 256 points from page 12.
    // The 16-bit map charts 512 points labelled by bank, and the page does not offer loading or
    // zeroing for it.
    QTest::newRow("8 banks") << "nivux" << 512 << "Checksum:\r\nPage  8: " << true;
    QTest::newRow("4 banks") << "nivux-map4" << 256 << "Checksum:\r\nPage 12: " << true;
    QTest::newRow("16-bit") << "nivux-b2" << 512 << "Checksum:\r\nBank 8: " << false;
  }
  void readChartsTheMap() {
    QFETCH(QString, profile);
    QFETCH(int, points);
    QFETCH(QString, firstLines);
    QFETCH(bool, offered);
    TSimulatedWindow sim(profile.toStdString());
    // The catcher takes the message box raised during identification, so the test does not block
    // on it.
    const TMessageCatcher catcher;  // firmware 2.2 is not among the supported ones
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    // Loading a file stays disabled until a map has been read.
    QVERIFY(!w.btnErroMapLoadFile->isEnabled());
    w.btnNivUXErrMapRead->click();

    QCOMPARE(w.SeriesErrMapZelen->count(), points);
    // The chart's x values run from 0 to points - 1.
    QCOMPARE(w.SeriesErrMapZelen->point(points - 1).x(), double(points - 1));
    QVERIFY(w.lblErrMapChecksum->text().startsWith(firstLines));
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightGreen);
    QCOMPARE(w.lblErrMapChecksum2->text().isEmpty(), offered);
    // When load and zero are offered, the second checksum label stays empty in buttonFace colour;
    // for the 16-bit map it carries text in light green.
    QCOMPARE(w.lblErrMapChecksum2->color(), offered ? Colors::buttonFace() : Colors::LightGreen);
    QCOMPARE(w.btnErroMapLoadFile->isEnabled(), offered);
    QCOMPARE(w.btn1->isVisibleTo(w.TabNivUXErrorMap), offered);
    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Comm OK")));
  }

  void aWrongChecksumIsShownAndBlocksTheSave() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    // Adding 1 to register 0x3A of bank 0 makes the map's checksum disagree.
    sim.setModel([](sim::Model &m) { m.setReg(0, 0x3A, quint8(m.reg(0, 0x3A) + 1)); });
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightRed);
    QVERIFY(w.btnErroMapLoadFile->isEnabled());  // a backup is what such a map needs

    TMessageCatcher catcher;
    // The file dialog's answer is never used: the empty title list shows that no save dialog was
    // opened, because the message is raised first.
    TFileDialogAnswer answer(QStringLiteral("never-asked"));
    w.btnErrorMapSaveFile->click();
    QCOMPARE(catcher.texts, QStringList{"Error reading Error Map from encoder!"});
    QVERIFY(answer.titles.isEmpty());
  }

  void aFamilyWithoutAMapSendsNothing() {
    TSimulatedWindow sim("dravo");
    OpenErrorMap(sim);
    // The exchange log is cleared so CommandsSent covers only this click.
    sim.server.clearExchangeLog();
    sim.window.btnNivUXErrMapRead->click();
    // The page says that it is for another family and holds its controls.
    const auto *notice = sim.window.TabNivUXErrorMap->findChild<QLabel *>(QStringLiteral("lblPageFamily"));
    QVERIFY(notice != nullptr && !notice->isHidden());
    QVERIFY(notice->text().startsWith(QLatin1String("This page is for NivUX encoders")));
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  // The user's own backup: saved, the map zeroed, loaded back; the encoder holds the
  // bytes it started with, the wrapped ones included.
  void savedMapLoadsBackByteForByte() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    // The non-volatile bytes are kept before anything is written, for the final comparison.
    const std::vector<quint8> original = MapBytes(sim.server, true);
    QTemporaryDir folder;
    // The name is typed without a suffix; the dialog adds "csv", and the label shows the path with
    // native separators.
    const QString typed = folder.filePath("backup");

    {
      TFileDialogAnswer answer(typed);
      w.btnErrorMapSaveFile->click();
      QCOMPARE(answer.titles, QStringList{"Save Error Map data"});
      QCOMPARE(answer.suffixes, QStringList{"csv"});
    }
    QCOMPARE(w.lblErrMapFile->text(), "Saved to " + QDir::toNativeSeparators(typed + ".csv"));
    const QByteArray saved = ReadFile(typed + ".csv");
    QVERIFY(saved.startsWith("NivUX Error Map;Serial: 7K3M2Q;Part: QD049-R06-MT12-ST19;Serial#: 0x"));
    QVERIFY(saved.contains("\r\nPoint;Value\r\n0;"));
    const std::vector<double> chart = w.SeriesErrMapZelen->yValues();
    // A maximum above 127 and a minimum below -128 show that the chart holds values beyond a
    // signed byte, which are the wrapped bytes the file must keep.
    QVERIFY(*std::max_element(chart.begin(), chart.end()) > 127);
    QVERIFY(*std::min_element(chart.begin(), chart.end()) < -128);

    TMessageCatcher catcher;
    // Answering Yes accepts the question the zero button asks before it writes.
    catcher.answer = QMessageBox::Yes;
    w.btn1->click();
    QCOMPARE(catcher.questions.size(), 1);
    // The non-volatile copy now holds 512 zeros, and the chart read back shows them with a
    // checksum of 0 / 0 on page 8.
    QCOMPARE(MapBytes(sim.server, true), std::vector<quint8>(512, 0));
    // Read back: the chart shows the zeros the encoder holds, with its checksums.
    QCOMPARE(w.SeriesErrMapZelen->yValues(), std::vector<double>(512, 0.0));
    QVERIFY(w.lblErrMapChecksum->text().startsWith(QLatin1String("Checksum:\r\nPage  8: 0 / 0")));
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightGreen);
    QVERIFY(catcher.texts.isEmpty());

    {
      TFileDialogAnswer answer(typed + ".csv");
      w.btnErroMapLoadFile->click();
      QCOMPARE(answer.titles, QStringList{"Load error map"});
    }
    QCOMPARE(catcher.questions.size(), 2);
    // The second question belongs to the load. It does not mention another encoder because the
    // serial in the file matches the connected one.
    QVERIFY(!catcher.questions.last().contains(QLatin1String("another encoder")));
    QVERIFY(catcher.questions.last().startsWith("Write the 512 values of " +
                                                QDir::toNativeSeparators(typed + ".csv") +
                                                " to the error map of the encoder (banks 8 to 15)"));
    // Both the live registers and the stored copy are back to the original bytes.
    QCOMPARE(MapBytes(sim.server, false), original);
    QCOMPARE(MapBytes(sim.server, true), original);
    QCOMPARE(w.SeriesErrMapZelen->yValues(), chart);
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightGreen);
    // The success text is compared exactly as the program writes it, spelling included.
    QCOMPARE(catcher.texts, QStringList{"Sucessfully written banks: 8, 9, 10, 11, 12, 13, 14, 15, "});
    QCOMPARE(w.lblStatus->color(), Colors::LightGreen);

    // Newest first: the load, then the zero map, each with what it wrote and read back.
    const std::vector<TRecordRow> records = RecordRows(sim);
    QCOMPARE(records.size(), std::size_t(2));
    const TRecordRow &load = records.at(0), &zero = records.at(1);
    QCOMPARE(zero.Operation, RecordOperationName(TRecordOperation::ErrorMapZero));
    QCOMPARE(zero.Outcome, QStringLiteral("done"));
    QVERIFY(zero.Message.startsWith(QLatin1String("Checksum:\r\nPage  8: 0 / 0")));
    QCOMPARE(zero.Parameters.value("banks").toString(), QStringLiteral("banks 8 to 15"));
    QCOMPARE(load.Operation, RecordOperationName(TRecordOperation::ErrorMapLoad));
    QCOMPARE(load.Outcome, QStringLiteral("done"));
    QCOMPARE(load.Message, catcher.texts.first());
    QCOMPARE(load.Parameters.value("file").toString(), QDir::toNativeSeparators(typed + ".csv"));
    QCOMPARE(load.Parameters.value("points").toInt(), 512);
    // Both records report all 8 banks written, no differing points and agreeing checksums.
    for (const TRecordRow &row : records) {
      QCOMPARE(row.After.value("written").toString(), QStringLiteral("banks 8 to 15"));
      QCOMPARE(row.After.value("differing points").toInt(), 0);
      QCOMPARE(row.After.value("checksums agree").toBool(), true);
    }
  }

  void aRefusedQuestionWritesNothing() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    // No answer is set on this catcher, and no "Ws" command may follow, so the question counts as
    // refused.
    w.btn1->click();
    QCOMPARE(catcher.questions.size(), 1);
    QCOMPARE(CommandsSent(sim.server, "Ws"), QStringList());
  }

  // The encoder gone before the zero map: reported as the failure it is, nothing saved.
  void aFailedZeroMapIsNoSuccess() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    const std::vector<quint8> stored = MapBytes(sim.server, true);
    // The encoder disappears after the read, so the first bank select of the zero map fails.
    sim.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    w.btn1->click();

    QVERIFY(w.lblStatus->text().startsWith(QLatin1String("Error")));
    QCOMPARE(w.lblStatus->color(), Colors::LightRed);
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightRed);
    // The stored map is unchanged, and the single message says that nothing was written.
    QCOMPARE(MapBytes(sim.server, true), stored);
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().startsWith(
                 QLatin1String("Filling the error map with zeros failed: bank 8 could not be selected")),
             qPrintable(catcher.texts.first()));
    QVERIFY(catcher.texts.first().contains(QLatin1String("\r\nWritten: nothing.\r\n")));
    const TRecordRow record = LatestRecord(sim);
    QCOMPARE(record.Operation, RecordOperationName(TRecordOperation::ErrorMapZero));
    QCOMPARE(record.Outcome, QStringLiteral("failed"));
    QCOMPARE(record.Message, catcher.texts.first());
  }

  void aFileWithFaultsWritesNothing() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    QTemporaryDir folder;
    const QString name = WriteMapFile(folder, "NivUX Error Map;Serial: 7K3M2Q", 0, [](QByteArray &content) {
      content.replace("\r\n7;0\r\n", "\r\n6;0\r\n");
    });

    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    sim.server.clearExchangeLog();
    TFileDialogAnswer answer(name);
    w.btnErroMapLoadFile->click();
    QCOMPARE(catcher.texts,
             QStringList{MapLoadErrors + "Point 6 given again at line 10 (first at line 9): 6;0\r\n" +
                         "Nothing was written to the encoder."});
    // The faulty file is refused before any question is asked, nothing is sent, and the record's
    // outcome is "refused".
    QVERIFY(catcher.questions.isEmpty());
    QCOMPARE(CommandsSent(sim.server, "Ws"), QStringList());
    QCOMPARE(LatestRecord(sim).Outcome, QStringLiteral("refused"));
  }

  void aMapFromAnotherEncoderIsNamedInTheQuestion() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    QTemporaryDir folder;
    // The file names serial 5D8W1C while the connected encoder is 7K3M2Q. The question names the
    // file's part and serial, and with no answer set nothing is written.
    const QString name = WriteMapFile(folder, "NivUX Error Map;Serial: 5D8W1C;Part: QD049-R06-MT12-ST19", 1);

    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    TFileDialogAnswer answer(name);
    w.btnErroMapLoadFile->click();
    QCOMPARE(catcher.questions.size(), 1);
    QVERIFY(catcher.questions.first().startsWith(QLatin1String(
        "The file was saved from another encoder:\r\nfile: part QD049-R06-MT12-ST19, serial 5D8W1C\r\n")));
    QCOMPARE(CommandsSent(sim.server, "Ws"), QStringList());
  }

  // The port gone before the key: nothing saved, and no restart claimed; the page says
  // so in the error colour.
  void aFailedSaveIsNoSuccess() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    QTemporaryDir folder;
    const QString name = WriteMapFile(folder, "NivUX Error Map", 0);

    // The port vanishes after the 8 bank selects and 512 writes, before the key.
    const unsigned unplugAfter = unsigned(sim.server.exchanges()) + 8 * 65;
    sim.setModel([&](sim::Model &m) { m.setFaults(sim::Faults{.unplugAfterExchanges = unplugAfter}); });
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    TFileDialogAnswer answer(name);
    w.btnErroMapLoadFile->click();

    QVERIFY(w.lblErrMapChecksum->text().startsWith(QLatin1String("Loading the error map failed: ")));
    QCOMPARE(w.lblErrMapChecksum->color(), Colors::LightRed);
    QCOMPARE(catcher.texts.size(), 1);
    const QStringList lines = catcher.texts.first().split("\r\n");
    QVERIFY2(lines.first().startsWith(
                 QLatin1String("Loading the error map failed: the save command was not taken")),
             qPrintable(lines.first()));
    QCOMPARE(lines.at(1), QStringLiteral("Written: banks 8 to 15."));
    QCOMPARE(lines.at(2), QStringLiteral("Not written: the save to non-volatile memory."));
    QVERIFY(lines.at(3).startsWith(QLatin1String("The encoder could not be restarted")));
    QCOMPARE(w.lblStatus->color(), Colors::LightRed);
    // The lost port leaves the window marked as disconnected.
    QVERIFY(!w.EncoderConnected);
  }

  // A reply lost in the middle of bank 10: no save follows, the encoder is restarted
  // and runs its saved map again, and the message names what was and was not written.
  void aLostReplyLeavesTheSavedMap() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    const std::vector<quint8> stored = MapBytes(sim.server, true);
    QTemporaryDir folder;
    const QString name = WriteMapFile(folder, "NivUX Error Map", 1);
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    TFileDialogAnswer answer(name);
    // The power-up count is taken before the load, to detect the restart that follows.
    const int powerUps = PowerUps(sim.server);
    // Nothing is sent before the question; then 2 banks of a select and 64 writes, then
    // bank 10's select and registers 0 to 5.
    sim.server.clearExchangeLog();
    // Banks 8 and 9 take 2 × 65 = 130 exchanges, bank 10's select is number 131, and its registers
    // 0 to 5 are numbers 132 to 137. The reply to 137 is lost, which is the write of register 5.
    LoseReplyTo(sim.server, 2 * 65 + 1 + 6);
    w.btnErroMapLoadFile->click();

    QVERIFY(!CommandsSent(sim.server, "Ws").contains(QStringLiteral("Ws183:072")));  // no key, no save
    // One more power-up shows that the encoder was restarted.
    QCOMPARE(PowerUps(sim.server), powerUps + 1);
    // After the restart the live registers hold the stored map again, not the partly written one.
    QCOMPARE(MapBytes(sim.server, false), stored);
    QCOMPARE(catcher.texts.size(), 1);
    const QStringList lines = catcher.texts.first().split("\r\n");
    QVERIFY2(
        lines.first().startsWith(QLatin1String("Loading the error map failed: bank 10, register 5 could not "
                                               "be written")),
        qPrintable(lines.first()));
    QCOMPARE(lines.at(1), QStringLiteral("Written: banks 8, 9."));
    QCOMPARE(lines.at(2), QStringLiteral("Not written: banks 10 to 15, the save to non-volatile memory."));
    QCOMPARE(lines.at(3),
             QStringLiteral("The encoder was restarted and runs its saved error map as before."));
    const TRecordRow record = LatestRecord(sim);
    QCOMPARE(record.Operation, RecordOperationName(TRecordOperation::ErrorMapLoad));
    QCOMPARE(record.Outcome, QStringLiteral("failed"));
    QCOMPARE(record.Message, catcher.texts.first());
    QCOMPARE(record.After.value("written").toString(), QStringLiteral("banks 8, 9"));
  }

  // Bytes of an 8-bit map never go into the 16-bit map of family 3.
  void the16BitMapIsNeitherLoadedNorZeroed() {
    TSimulatedWindow sim("nivux-b2");
    OpenErrorMap(sim);
    TMessageCatcher catcher;
    catcher.answer = QMessageBox::Yes;
    sim.server.clearExchangeLog();
    // The slots are called directly, so the check does not depend on whether the buttons are
    // enabled.
    sim.window.btnErroMapLoadFileClick();
    sim.window.btn1Click();
    QCOMPARE(catcher.texts,
             (QStringList{
                 "Loading an error map is not supported for this encoder. Nothing was sent.",
                 "Filling the error map with zeros is not supported for this encoder. Nothing was sent."}));
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  void aNewEncoderForgetsTheMap() {
    TSimulatedWindow sim("nivux");
    OpenErrorMap(sim);
    TMainForm &w = sim.window;
    w.btnNivUXErrMapRead->click();
    // Connecting again clears the chart, resets the checksum text to "...", disables loading and
    // hides the zero button.
    QVERIFY(sim.connect());
    QCOMPARE(w.SeriesErrMapZelen->count(), 0);
    QCOMPARE(w.lblErrMapChecksum->text(), QStringLiteral("..."));
    QVERIFY(!w.btnErroMapLoadFile->isEnabled());
    QVERIFY(!w.btn1->isVisibleTo(w.TabNivUXErrorMap));
  }
};

QTEST_MAIN(TestErrorMapPage)
#include "tst_errormappage.moc"
