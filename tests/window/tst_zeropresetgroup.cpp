// The zero preset of the NivUX configuration page against the simulator, when it does
// not end as planned: a refusal before the write, and a reply lost part way. The message
// names the steps that took effect and the zero the encoder holds, and the offset edit
// shows only what the encoder was read to hold, so a later Write cannot store a zero the
// encoder was never given.

#include "RecordRows.h"
#include "SimulatedWindow.h"
#include "operations/SimInspection.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

namespace {

void OpenConfigPage(TSimulatedWindow &sim) {
  QVERIFY(sim.identify());
  sim.window.SetPageVisible(sim.window.TabNivUXConfig, true);
  sim.window.Page->setCurrentWidget(sim.window.TabNivUXConfig);
  sim.window.LoopTimer->stop();
  sim.setModel([](sim::Model &m) { m.setPosition(5, 1000); });  // the new zero is 998
}

// The number of the command, counted from the click on, that a preset without faults
// sends as the nth one of that text.
int CommandNumber(const QString &command) {
  TSimulatedWindow sim("nivux");
  OpenConfigPage(sim);
  TMessageCatcher catcher;
  sim.server.clearExchangeLog();
  sim.window.btnNivuxSetZero->click();
  return int(CommandsSent(sim.server).indexOf(command)) + 1;
}

}  // namespace

class TestZeroPresetGroup : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IsolateFromRealPorts(); }

  // An encoder read as locked is refused before anything is written, and the edits
  // still show the zero and counter the encoder holds.
  void aRefusalLeavesTheEditsAsRead() {
    TSimulatedWindow sim("nivux");
    OpenConfigPage(sim);
    sim.setModel([](sim::Model &m) { m.setReg(0, 0x2E, 0x00); });  // read as locked
    TMessageCatcher catcher;
    sim.server.clearExchangeLog();
    sim.window.btnNivuxSetZero->click();
    QCOMPARE(catcher.questions, QStringList());
    QVERIFY(catcher.texts.join(QString()).contains(QLatin1String("Encoder is write protected")));
    for (const QString &write : CommandsSent(sim.server, "Ws"))
      QVERIFY2(write.endsWith(QLatin1String(":064")), qPrintable(write));
    QCOMPARE(sim.window.edAC_Offset->text(), QStringLiteral("0"));
    QCOMPARE(sim.window.edOC0_00->text(), QString());
    QCOMPARE(sim.window.edAC_multiturn->text(), QString());
    QCOMPARE(LatestRecord(sim).Outcome, QStringLiteral("cancelled"));
  }

  // The record of a preset holds the zero before and the zero after.
  void aPresetIsRecordedWithBothZeros() {
    TSimulatedWindow sim("nivux");
    OpenConfigPage(sim);
    TMessageCatcher catcher;
    sim.window.btnNivuxSetZero->click();
    QVERIFY(catcher.texts.isEmpty());
    const std::vector<TRecordRow> records = RecordRows(sim);
    QCOMPARE(records.size(), std::size_t(1));
    const TRecordRow &record = records.front();
    QCOMPARE(record.Operation, RecordOperationName(TRecordOperation::ZeroPreset));
    QCOMPARE(record.Outcome, QStringLiteral("done"));
    QCOMPARE(record.Message, sim.window.lblNivuxZeroStatus->text());
    QCOMPARE(record.Before.value("offset").toULongLong(), 0ULL);
    QCOMPARE(record.Before.value("position").toULongLong(), 1000ULL);
    QCOMPARE(record.After.value("offset").toULongLong(), 998ULL);
  }

  // In production mode a record that cannot be written stops the preset before it
  // reads or writes anything, and the user is told why.
  void withoutItsRecordNothingIsSent() {
    TSimulatedWindow sim("nivux");
    OpenConfigPage(sim);
    sim.window.UseRecord(ParseRecordLocation(sim.linkDirectory.filePath("u380/record.sqlite")).Location,
                         true);
    sim.server.clearExchangeLog();
    TMessageCatcher catcher;
    sim.window.btnNivuxSetZero->click();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY2(catcher.texts.first().contains(QLatin1String("record")), qPrintable(catcher.texts.first()));
    QCOMPARE(CommandsSent(sim.server), QStringList());
  }

  // A reply lost after the counter was preset: at the first byte of the new offset, or
  // only the reply to the save. The message names what took effect; the encoder, read
  // after its restart, says which zero it holds, and the edit shows it.
  void aLostReplyNamesWhatTookEffect_data() {
    QTest::addColumn<int>("lost");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("the first offset byte")
        << CommandNumber(QStringLiteral("Ws109:073")) + 2 << false
        << QStringList{
               "Written: the multiturn counter preset to 0.", "Not written: the new zero position 998.",
               "The encoder was restarted and runs its saved configuration with its old zero as before."};
    QTest::newRow("only the reply to the save")
        << CommandNumber(QStringLiteral("Ws099:073")) << true
        << QStringList{
               "Written: the multiturn counter preset to 0, the new zero position 998 (saved: the save's "
               "reply was lost).",
               "Not written: nothing.", "The new values were saved in the encoder."};
  }
  void aLostReplyNamesWhatTookEffect() {
    QFETCH(int, lost);
    QFETCH(bool, saved);
    QFETCH(QStringList, lines);
    TSimulatedWindow sim("nivux");
    OpenConfigPage(sim);
    sim.server.clearExchangeLog();
    LoseReplyTo(sim.server, lost);
    TMessageCatcher catcher;
    sim.window.btnNivuxSetZero->click();

    QCOMPARE(catcher.texts.size(), 1);
    const QStringList message = catcher.texts.first().split(QStringLiteral("\r\n"));
    QVERIFY2(message.first().startsWith(QLatin1String("The zero preset failed: USB Comm Err")),
             qPrintable(message.first()));
    QCOMPARE(message.mid(1), lines);
    QCOMPARE(CommandsSent(sim.server, "Ws").contains(QStringLiteral("Ws099:073")), saved);
    QCOMPARE(EncoderField(sim.server, 0, 0, 4, true), quint64(saved ? 998 : 0));
    QCOMPARE(sim.window.edAC_Offset->text(), saved ? QStringLiteral("998") : QStringLiteral("0"));
    QCOMPARE(sim.window.edAC_multiturn->text(), QStringLiteral("0"));
    QVERIFY(sim.window.lblNivuxZeroStatus->text().contains(message.first()));
    const TRecordRow record = LatestRecord(sim);
    QCOMPARE(record.Outcome, QStringLiteral("failed"));
    QCOMPARE(record.Message, catcher.texts.first());
    QCOMPARE(record.Before.value("offset").toULongLong(), 0ULL);
    QCOMPARE(record.After.value("offset").toULongLong(), saved ? 998ULL : 0ULL);
  }
};

QTEST_MAIN(TestZeroPresetGroup)
#include "tst_zeropresetgroup.moc"
