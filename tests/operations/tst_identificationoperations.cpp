// The identification without a window, against the simulator: one value that names
// the encoder's family, identification block, data sheet and frame lengths, for each
// kind of encoder the program knows, and what a foreign or silent line gives.

#include "OutcomeMetaTypes.h"
#include "SimulatedLink.h"
#include "link/U380_BiSS_bidirectional.h"
#include "operations/tools/IdentificationOperations.h"

#include <QtTest>

// Each test opens the simulator with a named profile, so the kind of encoder is chosen by the
// profile string alone.
class TestIdentificationOperations : public QObject {
  Q_OBJECT

 private slots:
  // The foreign row expects a Foreign read with FamilyUnknown and no part number, yet a Complete
  // data sheet and widths of 0 and 24; the devid row is identified without a data sheet.
  void identifiesEachKind_data() {
    QTest::addColumn<QString>("profile");
    // addColumn needs each enum column type known to Qt's meta-type system before rows can hold
    // it.
    QTest::addColumn<TIdentityRead>("read");
    QTest::addColumn<int>("family");
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<TDataSheetOutcome>("dataSheet");
    QTest::addColumn<int>("multiturnBits");
    QTest::addColumn<int>("singleturnBits");
    QTest::newRow("NivUX") << "nivux" << TIdentityRead::Identified << int(FamilyNivUX)
                           << "QD049-R06-MT12-ST19" << TDataSheetOutcome::Complete << 12 << 19;
    QTest::newRow("NivUX, bank-2 block") << "nivux-b2" << TIdentityRead::Identified << int(FamilyNivUXBank2)
                                         << "NU150-B2-R06-16-20" << TDataSheetOutcome::Complete << 16 << 20;
    QTest::newRow("Dravo") << "dravo" << TIdentityRead::Identified << int(FamilyDravo) << "KX064-SC-M12-24"
                           << TDataSheetOutcome::Complete << 16 << 19;
    QTest::newRow("device ID, no data sheet") << "devid" << TIdentityRead::Identified << int(FamilyDeviceId)
                                              << "" << TDataSheetOutcome::NoDataSheet << 12 << 13;
    QTest::newRow("foreign") << "foreign" << TIdentityRead::Foreign << int(FamilyUnknown) << ""
                             << TDataSheetOutcome::Complete << 0 << 24;
  }
  void identifiesEachKind() {
    QFETCH(QString, profile);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());
    QCOMPARE(CheckEncoderPresence(), TEncoderPresence::Answers);

    TConnectedEncoder encoder;
    QList<TIdentityRead> told;
    bool commonShown = false;
    // IdentityRead receives the outcome and CommonPartArrived a bank; lostReplyFailsTheIdentity
    // calls it with neither.
    const TIdentityRead read = IdentifyConnectedEncoder(
        encoder, {.IdentityRead = [&](TIdentityRead r) { told << r; },
                  .CommonPartArrived = [&](const TBiSS_bank &) { commonShown = true; }});
    QTEST(read, "read");
    // The outcome is reported exactly once and matches the value returned.
    QCOMPARE(told, QList<TIdentityRead>{read});
    QTEST(int(encoder.Family), "family");
    QTEST(encoder.Signature.KVT_PartNumber, "partNumber");
    QTEST(encoder.DataSheet, "dataSheet");
    // The common-part callback fires exactly when a data sheet was found, so for the devid row
    // commonShown stays false.
    QCOMPARE(commonShown, encoder.DataSheet != TDataSheetOutcome::NoDataSheet);
    QTEST(int(encoder.MultiturnBits), "multiturnBits");
    QTEST(int(encoder.SingleturnBits), "singleturnBits");
    // The value and the module agree: the pages and the command line read either.
    QCOMPARE(encoder.Family, EncoderFamily);
    QCOMPARE(encoder.UserBankStart, UserBankStart);
    QCOMPARE(encoder.EdsCommonChecksumOk, EdsCommonChecksumOk);
  }

  void identityNamesTheEncoderAsFilesDo() {
    TSimulatedLink link("nivux");
    TConnectedEncoder encoder;
    QCOMPARE(ReadEncoderIdentity(encoder), TIdentityRead::Identified);
    // Identity() builds the same TEncoderIdentity that ErrorMapFileText takes, so a saved map file
    // names the encoder as read here.
    const TEncoderIdentity identity = encoder.Identity();
    QCOMPARE(identity.PartNumber, QString("QD049-R06-MT12-ST19"));
    QCOMPARE(identity.Serial, encoder.Signature.KVT_Serial);
    // The manufacturer ID comes from StandardRegisterTexts over the standard registers, not from
    // the signature.
    QCOMPARE(identity.ManufacturerId, StandardRegisterTexts(encoder.StandardRegisters).ManufacturerId);
    QVERIFY(identity.ManufacturerId.contains("0x4B56"));
    QVERIFY(encoder.ProfileIsBP3());
    // Either a clock rate is known or a code length has been derived; the test accepts either.
    QVERIFY(encoder.ClockMhz.has_value() || encoder.Derived.CodeLength > 0);
  }

  void noEncoderOnTheLine() {
    TSimulatedLink link("none");
    QVERIFY(link.open());
    // The "none" profile may give any presence outcome except Answers.
    QVERIFY(CheckEncoderPresence() != TEncoderPresence::Answers);
  }

  void lostReplyFailsTheIdentity() {
    TSimulatedLink link("nivux");
    ReplyTimeoutMs = 200;
    link.withModel([](sim::Model &m) {
      // Starting from the model's current faults keeps the profile's own settings and raises only
      // dropProbability, to 1.0, so every reply is lost.
      sim::Faults faults = m.faults();
      faults.dropProbability = 1.0;
      m.setFaults(faults);
    });
    TConnectedEncoder encoder;
    QCOMPARE(IdentifyConnectedEncoder(encoder), TIdentityRead::Failed);
    QVERIFY(!CommErrorText.isEmpty());
    // The failed identification leaves these two fields at their unidentified values.
    QCOMPARE(encoder.Family, FamilyUnknown);
    QCOMPARE(encoder.DataSheet, TDataSheetOutcome::NoDataSheet);
  }
};

QTEST_GUILESS_MAIN(TestIdentificationOperations)
#include "tst_identificationoperations.moc"
