// The data-sheet read without a window: what it reads, when it reports the common
// part, where it stops and what it leaves behind.

#include "OutcomeMetaTypes.h"
#include "SimulatedLink.h"
#include "operations/tools/DataSheetOperations.h"

#include <QtTest>

// Each test that reads the data sheet first reads the encoder signature, which supplies the common
// bank number.
class TestDataSheetOperations : public QObject {
  Q_OBJECT

 private slots:
  // The callback runs once, after the common part is read and before the profile. Inside it,
  // read.Common is already filled and UserBankStart already comes from common byte 2.
  void readsBothPartsAndReportsTheCommonPartFirst() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QVERIFY(ReadEncoderSignature());

    int commonReports = 0;
    int exchangesAtReport = 0;
    TDataSheetRead read;
    const TDataSheetOutcome outcome =
        ReadDataSheet(EncoderSignature.EDS_Common_bank_num, true, read, [&](const TBiSS_bank &common) {
          ++commonReports;
          exchangesAtReport = int(link.server.exchanges());
          QCOMPARE(common, read.Common);
          QCOMPARE(UserBankStart, quint16(common[2]));
        });

    QCOMPARE(outcome, TDataSheetOutcome::Complete);
    QCOMPARE(commonReports, 1);
    // More exchanges after the report show that the profile read followed it.
    QVERIFY(int(link.server.exchanges()) > exchangesAtReport);  // the profile came after
    QVERIFY(EdsCommonChecksumOk);
    QVERIFY(EdsProfileChecksumOk);
    // The profile bank comes from common byte 20. The bit lengths 12 and 19 come from the profile.
    QCOMPARE(EdsProfileBank, quint16(read.Common[20]));
    QCOMPARE(MultiturnBits, quint8(12));
    QCOMPARE(SingleturnBits, quint8(19));
  }

  void stopsWhereTheEncoderGivesNoProfile_data() {
    QTest::addColumn<bool>("profileIsBP3");
    QTest::addColumn<int>("profileBank");
    QTest::addColumn<TDataSheetOutcome>("outcome");
    // One row gives a profile bank that is not BP3; the other gives a BP3 profile at bank 0, which
    // counts as invalid.
    QTest::newRow("not BP3") << false << 41 << TDataSheetOutcome::ProfileNotBP3;
    QTest::newRow("profile bank 0") << true << 0 << TDataSheetOutcome::ProfileBankInvalid;
  }
  void stopsWhereTheEncoderGivesNoProfile() {
    QFETCH(bool, profileIsBP3);
    QFETCH(int, profileBank);
    QFETCH(TDataSheetOutcome, outcome);
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QVERIFY(ReadEncoderSignature());
    const quint16 commonBank = EncoderSignature.EDS_Common_bank_num;
    // Common register 20 is where the profile bank number is taken from.
    link.withModel([&](sim::Model &model) { model.setReg(commonBank, 20, quint8(profileBank)); });

    // The bit lengths are preset so the test can see that stopping does not touch them.
    MultiturnBits = 12;
    SingleturnBits = 19;

    TDataSheetRead read;
    QCOMPARE(ReadDataSheet(commonBank, profileIsBP3, read), outcome);
    QCOMPARE(EdsProfileBank, quint16(profileBank));
    QVERIFY(!EdsProfileChecksumOk);
    // The frame is still read with the lengths in use.
    QCOMPARE(MultiturnBits, quint8(12));
    QCOMPARE(SingleturnBits, quint8(19));
  }

  void failsWithWordsAndForgetsTheLastRead() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    QVERIFY(ReadEncoderSignature());
    TDataSheetRead read;
    QCOMPARE(ReadDataSheet(EncoderSignature.EDS_Common_bank_num, true, read), TDataSheetOutcome::Complete);

    // With the encoder gone, the second read fails. It must clear the user bank start and the
    // common checksum flag from the first read, but keep the bit lengths.
    link.withModel([](sim::Model &model) { model.setEncoderPresent(false); });
    ReplyTimeoutMs = 100;
    QCOMPARE(ReadDataSheet(EncoderSignature.EDS_Common_bank_num, true, read), TDataSheetOutcome::Failed);
    QVERIFY(!CommErrorText.isEmpty());
    QCOMPARE(UserBankStart, NoBank);
    QVERIFY(!EdsCommonChecksumOk);
    QCOMPARE(MultiturnBits, quint8(12));
    QCOMPARE(SingleturnBits, quint8(19));
  }

  void withoutADataSheetReadsNothing() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    const std::size_t before = link.server.exchanges();
    TDataSheetRead read;
    // NoBank stops the read before any exchange with the encoder.
    QCOMPARE(ReadDataSheet(NoBank, true, read), TDataSheetOutcome::NoDataSheet);
    QCOMPARE(link.server.exchanges(), before);
  }
};

QTEST_GUILESS_MAIN(TestDataSheetOperations)
#include "tst_datasheetoperations.moc"
