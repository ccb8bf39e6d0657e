// The data-sheet read against the simulator: run by the main loop when the encoder is
// identified, and again by the page's button.

#include <QLocale>
#include <QSpinBox>
#include <QtTest>

#include "FormInternals.h"
#include "SimulatedWindow.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/tools/EdsDecoder.h"

namespace {

constexpr int CommonBank = 40;  // the simulator's data-sheet banks
constexpr int ProfileBank = 41;

// Copies the 64 registers of one simulator bank out through setModel, which serves here only as an
// accessor. The expected texts are then built with the same decoder functions from the same bytes.
TBiSS_bank BankOf(TSimulatedWindow &window, int number) {
  TBiSS_bank bank{};
  window.setModel([&](sim::Model &m) {
    for (int i = 0; i < 64; ++i) bank[i] = m.reg(number, i);
  });
  return bank;
}

// Breaks a bank's checksum.
void Corrupt(TSimulatedWindow &window, int bank) {
  // Adds 1 to register 63 of the bank. The quint8 cast wraps 0xFF to 0x00, so the byte always
  // changes.
  window.setModel([bank](sim::Model &m) { m.setReg(bank, 63, static_cast<quint8>(m.reg(bank, 63) + 1)); });
}

}  // namespace

class TestEdsReader : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

  void readOnIdentification() {
    TSimulatedWindow window("nivux");
    // Identification alone runs the data-sheet read; no button is pressed in this test.
    QVERIFY(window.identify());
    TMainForm &form = window.window;

    QCOMPARE(form.lblEDS1->text(), EdsCommonText(BankOf(window, CommonBank)));
    QCOMPARE(form.lblEDS2->text(), EdsProfileText(BankOf(window, ProfileBank)));
    QVERIFY(form.lblEDS2->text().contains(QStringLiteral("Min temperature: -40 °C\r\n")));
    // These checksum flags are globals set by the read, not members of the form.
    QVERIFY(EdsCommonChecksumOk && EdsProfileChecksumOk);
    QCOMPARE(form.lblEDS1checksum->color(), Colors::LightGreen);
    QCOMPARE(form.lblEDS2checksum->color(), Colors::LightGreen);
    QVERIFY(form.lblEDS2checksum->text().startsWith(QLatin1String("Checksum: ")));

    // The profile bank is 41, and the user banks run from 48 to 55. Those bounds become the spin
    // box's minimum and maximum, and the spin box starts at the lower bound.
    QCOMPARE(EdsProfileBank, quint16(ProfileBank));
    QCOMPARE(UserBankStart, quint16(48));
    QCOMPARE(UserBankEnd, quint16(55));
    QCOMPARE(form.seUserMemBankSel->minimum(), 48);
    QCOMPARE(form.seUserMemBankSel->maximum(), 55);
    QCOMPARE(form.seUserMemBankSel->value(), 48);
    QCOMPARE(int(MultiturnBits), 12);
    QCOMPARE(int(SingleturnBits), 19);
    QCOMPARE(form.sePosMTlen->value(), 12);
    QCOMPARE(form.sePosSTlen->value(), 19);
    // The 19 single-turn bits give a maximum count of 1 << 19 = 524288.
    QCOMPARE(TFormInternals(form).EncoderSTmaxCount(), 1 << 19);
  }

  void checksumMismatchIsShownOnly() {
    TSimulatedWindow window("nivux");
    QVERIFY(window.identify());
    Corrupt(window, ProfileBank);
    // The button repeats the read, now against the corrupted profile bank.
    window.window.btnReadEDSClick();
    QVERIFY(EdsCommonChecksumOk);
    QVERIFY(!EdsProfileChecksumOk);
    QCOMPARE(window.window.lblEDS2checksum->color(), Colors::LightRed);
    // A mismatch only turns the checksum label light red. The profile text is still decoded and
    // shown, and the status keeps "Comm OK".
    QVERIFY(window.window.lblEDS2->text().startsWith(QLatin1String("BP3 ver: ")));
    QVERIFY(window.window.lblStatus->text().startsWith(QLatin1String("Comm OK")));
  }

  // The profile is not read, and the read reports nothing, when the direct-register read
  // found another profile or the common part names no usable profile bank.
  void profileNotRead_data() {
    // The id is written straight into the form's cached registers further down, so the encoder is
    // never asked for it again.
    QTest::addColumn<int>("profileId");  // register 0x42 as the identification read it
    QTest::addColumn<int>("profileBank");
    QTest::addColumn<QString>("shown");
    // Profile id 0x01 is refused as not PB3 format. Id 0x62 is accepted, but a profile bank of 0
    // or one equal to the common bank 40 is refused as an invalid page.
    QTest::newRow("unknown profile") << 0x01 << ProfileBank << "BiSS Profile is not in PB3 format";
    QTest::newRow("profile bank 0") << 0x62 << 0 << "Invalid page number for EDS BiSS Profile";
    QTest::newRow("profile in the common bank")
        << 0x62 << CommonBank << "Invalid page number for EDS BiSS Profile";
  }

  void profileNotRead() {
    QFETCH(int, profileId);
    QFETCH(int, profileBank);
    QFETCH(QString, shown);
    TSimulatedWindow window("nivux");
    QVERIFY(window.identify());
    TMainForm &form = window.window;
    window.setModel(
        [profileBank](sim::Model &m) { m.setReg(CommonBank, 20, static_cast<quint8>(profileBank)); });
    // Index 0x42 - 0x40 = 2 overrides the cached value of register 0x42 read during
    // identification.
    form.Encoder.StandardRegisters[0x42 - 0x40] = quint8(profileId);
    // Status is set to "before" so the test can show that the refusals leave it untouched.
    form.lblStatus->setText(QStringLiteral("before"));

    form.btnReadEDSClick();
    QCOMPARE(form.lblEDS2->text(), shown);
    QCOMPARE(form.lblEDS1->text(), EdsCommonText(BankOf(window, CommonBank)));
    // The profile bank global still takes the bank named in the common part, even when that bank
    // is refused.
    QCOMPARE(EdsProfileBank, quint16(profileBank));
    QVERIFY(!EdsProfileChecksumOk);
    QCOMPARE(int(SingleturnBits), 19);  // the frame is still read with the lengths in use
    QCOMPARE(form.lblStatus->text(), QStringLiteral("before"));
  }

  void noDataSheetOnlyResetsTheResults() {
    TSimulatedWindow window("nivux");
    QVERIFY(window.identify());
    TMainForm &form = window.window;
    const QString common = form.lblEDS1->text();
    // NoBank as the common bank means there is no data sheet. The read then only resets the bank
    // globals and the checksum flags; the bit lengths, spin boxes, common text and status stay as
    // they were.
    EncoderSignature.EDS_Common_bank_num = NoBank;
    form.lblStatus->setText(QStringLiteral("before"));

    form.btnReadEDSClick();
    QCOMPARE(int(MultiturnBits), 12);
    QCOMPARE(int(SingleturnBits), 19);
    QCOMPARE(EdsProfileBank, NoBank);
    QCOMPARE(UserBankStart, NoBank);
    QVERIFY(!EdsCommonChecksumOk);
    QCOMPARE(form.sePosMTlen->value(), 12);  // the spin edits keep their values
    QCOMPARE(form.sePosSTlen->value(), 19);
    QCOMPARE(form.lblEDS1->text(), common);
    QCOMPARE(form.lblStatus->text(), QStringLiteral("before"));
  }

  void failedReadReportsTheError() {
    TSimulatedWindow window("nivux");
    QVERIFY(window.identify());
    // With no encoder present the read fails. The status shows "Error" in light red, the window
    // marks itself disconnected, and the bit lengths stay at 12 and 19.
    window.setModel([](sim::Model &m) { m.setEncoderPresent(false); });
    window.window.btnReadEDSClick();
    QVERIFY(window.window.lblStatus->text().startsWith(QLatin1String("Error\r\n")));
    QCOMPARE(window.window.lblStatus->color(), Colors::LightRed);
    QVERIFY(!window.window.EncoderConnected);
    QCOMPARE(int(MultiturnBits), 12);
    QCOMPARE(int(SingleturnBits), 19);
  }

  // When the encoder answers again before the read is repeated, the readout shows its
  // position, not the frame cut at 0 bits.
  void positionAfterAReadThatStoppedEarly() {
    TSimulatedWindow window("nivux");
    QVERIFY(window.identify());
    TMainForm &form = window.window;
    // Sets a position of 5 and 123456 on the simulated encoder; the tick puts it on the readout,
    // which is remembered as the reference.
    window.setModel([](sim::Model &m) { m.setPosition(5, 123456); });
    window.tick();
    const QString shown = form.lblPosUnit->text();
    EncoderSignature.EDS_Common_bank_num = NoBank;
    // The read stops early because there is no data sheet. The tick that follows must still show
    // the same readout with the error lamp grey.
    form.btnReadEDSClick();
    window.tick();
    QCOMPARE(form.lblPosUnit->text(), shown);
    QCOMPARE(form.pnlEncErr->color(), Colors::Grey);
  }
};

QTEST_MAIN(TestEdsReader)
#include "tst_edsreader.moc"
