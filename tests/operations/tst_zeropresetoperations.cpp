// The zero preset without a window, against the simulator: the one writer both front
// ends call. What it writes (the configuration as read, the new zero as the offset),
// what the encoder reports afterwards, that every refusal sends no write, and what a
// reply lost part way leaves behind.

#include "OutcomeMetaTypes.h"
#include "SimInspection.h"
#include "SimulatedLink.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/config/ZeroPreset.h"
#include "operations/config/ZeroPresetOperations.h"

#include <QtTest>

namespace {

// The simulator restarts in milliseconds; the pauses need not be real.
TZeroPresetSteps QuickSteps() {
  TZeroPresetSteps steps;
  steps.Restart.Wait = [](quint32) {};
  return steps;
}

// The commands a preset of layout A sends from its approval on, in a run without faults.
QStringList CommandsAfterApproval(TSimulatedLink &link, TConnectedEncoder &encoder) {
  TZeroPresetSteps steps = QuickSteps();
  steps.ApproveWrite = [&](const TConfigValues &) {
    link.server.clearExchangeLog();
    return true;
  };
  if (PresetZero(encoder, TConfigLayout::A, steps).End != TZeroPresetEnd::Done) qFatal("preset failed");
  return CommandsSent(link.server);
}

TConnectedEncoder Identified() {
  TConnectedEncoder encoder;
  if (IdentifyConnectedEncoder(encoder) != TIdentityRead::Identified) qFatal("not identified");
  return encoder;
}

}  // namespace

class TestZeroPresetOperations : public QObject {
  Q_OBJECT

 private slots:
  void presentPositionBecomesTheZero_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<TConfigLayout>("layout");
    QTest::addColumn<int>("offsetBank");
    QTest::newRow("NivUX, layout A") << "nivux" << TConfigLayout::A << 0;
    QTest::newRow("NivUX, layout B") << "nivux-b2" << TConfigLayout::B << 3;
    QTest::newRow("Dravo, layout C") << "dravo" << TConfigLayout::C << 0;
  }
  void presentPositionBecomesTheZero() {
    QFETCH(QString, profile);
    QFETCH(TConfigLayout, layout);
    QFETCH(int, offsetBank);
    TSimulatedLink link(profile.toStdString());
    TConnectedEncoder encoder = Identified();
    link.withModel([](sim::Model &m) { m.setPosition(3, 5000); });

    TZeroPresetSteps steps = QuickSteps();
    std::optional<TConfigValues> approved;
    steps.ApproveWrite = [&](const TConfigValues &values) {
      approved = values;
      return true;
    };
    std::optional<TZeroPositions> known;
    steps.PositionsKnown = [&](const TZeroPositions &positions) { known = positions; };
    const TZeroPresetResult result = PresetZero(encoder, layout, steps);

    QCOMPARE(result.End, TZeroPresetEnd::Done);
    QVERIFY(known.has_value());
    QCOMPARE(known->Position, quint64(5000));
    QCOMPARE(known->NewZero, NewZeroPosition(known->OldOffset, 5000, ZeroModulus(SingleturnBits)));
    QCOMPARE(approved.value()[ConfigOffset], std::optional(known->NewZero));
    // Saved for good, and the encoder now reports the position as two counts past zero.
    QCOMPARE(EncoderField(link.server, offsetBank, 0x00, 4, true), known->NewZero);
    RequestPosition();
    QCOMPARE(EncoderPosition.ST_value, quint32(2));
    QCOMPARE(EncoderPosition.MT_value, 0);
  }

  void refusalsWriteNothing_data() {
    QTest::addColumn<bool>("crcError");
    QTest::addColumn<bool>("approve");
    QTest::addColumn<TZeroPresetEnd>("end");
    QTest::newRow("unfit frame") << true << true << TZeroPresetEnd::UnfitFrame;
    QTest::newRow("not approved") << false << false << TZeroPresetEnd::NotApproved;
  }
  void refusalsWriteNothing() {
    QFETCH(bool, crcError);
    QFETCH(bool, approve);
    TSimulatedLink link("nivux");
    TConnectedEncoder encoder = Identified();
    if (crcError)
      link.withModel([](sim::Model &m) {
        sim::Faults faults = m.faults();
        faults.crcErrorProbability = 1.0;
        m.setFaults(faults);
      });
    link.server.clearExchangeLog();
    const int powerUps = PowerUps(link.server);

    TZeroPresetSteps steps = QuickSteps();
    steps.ApproveWrite = [approve](const TConfigValues &) { return approve; };
    const TZeroPresetResult result = PresetZero(encoder, TConfigLayout::A, steps);
    QTEST(result.End, "end");
    if (crcError) QVERIFY(result.FrameErrors.contains("CRC"));
    // Only bank selections: no register of any bank, no key, no command.
    for (const QString &write : CommandsSent(link.server, "Ws"))
      QVERIFY2(write.endsWith(":064"), qPrintable(write));
    QCOMPARE(PowerUps(link.server), powerUps);
  }

  // A reply lost after the preset began to write: the result names what took effect,
  // and whether the encoder holds the new zero, as the encoder itself says after the
  // restart.
  void aLostReplyTellsWhatTookEffect_data() {
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("after");
    QTest::addColumn<TZeroPresetEnd>("end");
    QTest::addColumn<bool>("counterPreset");
    QTest::addColumn<bool>("holdsNewZero");
    QTest::newRow("the counter preset's command")
        << "Ws109:073" << 0 << TZeroPresetEnd::MultiturnPresetFailed << false << false;
    QTest::newRow("the first offset byte")
        << "Ws109:073" << 2 << TZeroPresetEnd::WriteFailed << true << false;
    QTest::newRow("only the save's reply") << "Ws099:073" << 0 << TZeroPresetEnd::WriteFailed << true << true;
  }
  void aLostReplyTellsWhatTookEffect() {
    QFETCH(QString, anchor);
    QFETCH(int, after);
    QFETCH(bool, holdsNewZero);
    TSimulatedLink link("nivux");
    TConnectedEncoder encoder = Identified();
    ReplyTimeoutMs = 300;
    const int lost = int(CommandsAfterApproval(link, encoder).indexOf(anchor)) + after + 1;
    link.withModel([](sim::Model &m) { m.setPosition(3, 5000); });  // away from the zero just set

    TZeroPresetSteps steps = QuickSteps();
    steps.ApproveWrite = [&](const TConfigValues &) {
      link.server.clearExchangeLog();
      LoseReplyTo(link.server, lost);
      return true;
    };
    const TZeroPresetResult result = PresetZero(encoder, TConfigLayout::A, steps);

    QTEST(result.End, "end");
    QTEST(result.CounterPreset, "counterPreset");
    QCOMPARE(result.HoldsNewZero, std::optional<bool>(holdsNewZero));
    QCOMPARE(result.Restarted, std::optional<bool>(true));
    QVERIFY(!result.Reason.isEmpty());
    const quint64 stored = EncoderField(link.server, 0, 0x00, 4, true);
    QCOMPARE(stored, holdsNewZero ? result.Positions->NewZero : result.Positions->OldOffset);
    // The configuration's save went out only where its reply alone was lost.
    QCOMPARE(CommandsSent(link.server, "Ws").contains(QStringLiteral("Ws099:073")), holdsNewZero);
  }
};

QTEST_GUILESS_MAIN(TestZeroPresetOperations)
#include "tst_zeropresetoperations.moc"
