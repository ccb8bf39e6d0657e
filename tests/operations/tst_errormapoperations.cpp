// The error-map tools without a window, against the simulator: the read of each
// layout with its checksums, a saved map loaded back byte for byte, and what a failed
// write or save leaves behind, with the wire log showing what reached the encoder.

#include "SimInspection.h"
#include "SimulatedLink.h"
#include "logic/config/ErrorMapFile.h"
#include "operations/config/ErrorMapOperations.h"
#include "sim/ErrorMap.h"

#include <QtTest>

namespace {

// The bytes of the map banks as the encoder holds them: in RAM, or stored.
std::vector<qint8> MapBytes(sim::PtyServer &server, const TErrorMapLayout &layout, bool stored) {
  std::vector<qint8> bytes;
  server.withModel([&](sim::Model &m) {
    for (int index = 0; index < layout.Banks; ++index)
      for (int address = 0; address < 64; ++address)
        bytes.push_back(
            qint8(stored ? m.storedReg(layout.bank(index), address) : m.reg(layout.bank(index), address)));
  });
  return bytes;
}

TErrorMapWriteSteps NoMapPauses() { return {.Restart = NoPauses(), .BankStarting = {}, .Saving = {}}; }

// The key written: a save was asked for.
bool KeySent(const sim::PtyServer &server) {
  return CommandsSent(server, "Ws").contains(QStringLiteral("Ws183:072"));
}

const TEncoderIdentity Identity{
    .Serial = "7K3M2Q", .PartNumber = "QD049", .SerialNumber = 1, .DeviceId = "", .ManufacturerId = ""};

}  // namespace

class TestErrorMapOperations : public QObject {
  Q_OBJECT

 private slots:
  void readsEachLayout_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("points");
    QTest::newRow("8 banks") << "nivux" << 2 << 5 << 512;
    QTest::newRow("4 banks") << "nivux-map4" << 2 << 2 << 256;
    QTest::newRow("16-bit") << "nivux-b2" << 3 << 2 << 512;
  }
  void readsEachLayout() {
    QFETCH(QString, profile);
    QFETCH(int, family);
    QFETCH(int, minor);
    QFETCH(int, points);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());
    const TErrorMapLayout layout = *ErrorMapLayoutOf(quint8(family), quint32(minor));
    QList<quint8> announced;
    TErrorMapRead read;
    QVERIFY(ReadErrorMap(layout, read, [&](quint8 bank) { announced << bank; }));
    QCOMPARE(announced.size(), layout.Banks);
    QCOMPARE(announced.first(), layout.FirstBank);

    // The chart shows the encoder's own corrections, those beyond a byte unwrapped.
    const std::vector<qint32> values = ErrorMapValues(layout, read.Banks);
    QCOMPARE(int(values.size()), points);
    const sim::ErrorMapLayout simLayout =
        layout.eightBit() ? sim::error_map_8bit(minor) : sim::error_map_16bit();
    for (int p = 0; p < points; ++p) QCOMPARE(values[p], sim::factory_correction(simLayout, p));
    if (layout.eightBit()) QVERIFY(*std::max_element(values.begin(), values.end()) > 127);

    std::vector<quint8> sums;
    for (const TBiSS_bank &bank : read.Banks) sums.push_back(ErrorMapBankChecksum(bank));
    QCOMPARE(sums, read.Stored);
  }

  void aFailedReadKeepsTheBanksReadBefore() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    TErrorMapRead read;
    QVERIFY(!ReadErrorMap(*ErrorMapLayoutOf(FamilyNivUX, 5), read, [&](quint8 bank) {
      if (bank == 10) link.withModel([](sim::Model &m) { m.setEncoderPresent(false); });
    }));
    QCOMPARE(read.Banks.size(), std::size_t(2));
    QVERIFY(read.Stored.empty());
    QVERIFY(!CommErrorText.isEmpty());
  }

  // A map saved to a file, the encoder's map zeroed, the file loaded: the encoder holds
  // the very bytes it started with, in RAM and stored.
  void savedMapLoadsBackByteForByte_data() {
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("minor");
    QTest::newRow("8 banks") << "nivux" << 5;
    QTest::newRow("4 banks") << "nivux-map4" << 2;
  }
  void savedMapLoadsBackByteForByte() {
    QFETCH(QString, profile);
    QFETCH(int, minor);
    TSimulatedLink link(profile.toStdString());
    QVERIFY(link.open());
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUX, quint32(minor));
    const std::vector<qint8> original = MapBytes(link.server, layout, true);

    TErrorMapRead read;
    QVERIFY(ReadErrorMap(layout, read));
    const QByteArray file = ErrorMapFileText(Identity, ErrorMapValues(layout, read.Banks));
    QCOMPARE(ZeroErrorMap(layout, NoMapPauses()).End, TErrorMapWriteEnd::Saved);
    QCOMPARE(MapBytes(link.server, layout, true), std::vector<qint8>(original.size(), 0));

    const TErrorMapFileContent content = ParseErrorMapFile(ErrorMapFileLines(file), layout.points());
    QCOMPARE(content.Errors, QString());
    quint32 waited = 0;
    int saving = 0;
    TErrorMapWriteSteps steps = NoMapPauses();
    steps.Restart.Wait = [&](quint32 ms) { waited += ms; };
    steps.Saving = [&] { ++saving; };
    const TErrorMapWrite load = LoadErrorMap(layout, content.Bytes, steps);
    QCOMPARE(load.End, TErrorMapWriteEnd::Saved);
    QCOMPARE(load.Written.size(), layout.Banks);
    QVERIFY(load.NotWritten.isEmpty());
    QCOMPARE(waited, 1000u);
    QCOMPARE(saving, 1);
    QCOMPARE(MapBytes(link.server, layout, false), original);
    QCOMPARE(MapBytes(link.server, layout, true), original);

    // The save recomputed the stored checksums for the new map.
    QVERIFY(ReadErrorMap(layout, read));
    for (int k = 0; k < layout.Banks; ++k) QCOMPARE(ErrorMapBankChecksum(read.Banks[k]), read.Stored[k]);
  }

  // A reply lost in the middle of bank 10: nothing is saved, and the restart brings
  // back the stored map, so the encoder runs no mix of new and old banks.
  void aLostReplyStopsTheWriteWithoutSaving() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    ReplyTimeoutMs = 300;
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUX, 5);
    const std::vector<qint8> stored = MapBytes(link.server, layout, true);
    TErrorMapWriteSteps steps = NoMapPauses();
    steps.BankStarting = [&](quint8 bank) {
      if (bank == 10) LoseReplyTo(link.server, 1 + 6);  // register 5 of bank 10
    };
    link.server.clearExchangeLog();
    const int powerUps = PowerUps(link.server);

    const TErrorMapWrite write = LoadErrorMap(layout, std::vector<qint8>(512, 3), steps);

    QCOMPARE(write.End, TErrorMapWriteEnd::WriteFailed);
    QCOMPARE(write.Written, (QList<int>{8, 9}));
    QCOMPARE(write.NotWritten, (QList<int>{10, 11, 12, 13, 14, 15}));
    QCOMPARE(write.FailedBank, quint8(10));
    QCOMPARE(write.FailedRegister, std::optional<quint8>(5));
    QVERIFY(!write.Reason.isEmpty());
    QVERIFY(write.Restarted);
    QVERIFY(!KeySent(link.server));
    QCOMPARE(CommandsSent(link.server, "Ws").last(), QStringLiteral("Ws003:005"));  // nothing after it
    QCOMPARE(PowerUps(link.server), powerUps + 1);
    QCOMPARE(MapBytes(link.server, layout, false), stored);
    QCOMPARE(MapBytes(link.server, layout, true), stored);
  }

  // The encoder gone before the key: the save is not sent, and the restart through the
  // interface brings back the stored map.
  void aSaveNotSentRestarts() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    ReplyTimeoutMs = 300;
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUX, 5);
    const std::vector<qint8> stored = MapBytes(link.server, layout, true);
    TErrorMapWriteSteps steps = NoMapPauses();
    steps.Saving = [&] { link.withModel([](sim::Model &m) { m.setEncoderPresent(false); }); };
    const TErrorMapWrite write = LoadErrorMap(layout, std::vector<qint8>(512, 0), steps);
    QCOMPARE(write.End, TErrorMapWriteEnd::SaveNotSent);
    QCOMPARE(write.Written.size(), 8);
    QVERIFY(write.Restarted);
    QCOMPARE(MapBytes(link.server, layout, false), stored);
    QCOMPARE(MapBytes(link.server, layout, true), stored);
  }

  // Only the reply to the save command lost: the save may have happened, nothing is
  // restarted; and with the port gone the restart is not claimed.
  void aLostSaveReplyIsUnconfirmed() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    ReplyTimeoutMs = 300;
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUX, 5);
    TErrorMapWriteSteps steps = NoMapPauses();
    steps.Saving = [&] { LoseReplyTo(link.server, 2); };
    const int powerUps = PowerUps(link.server);
    const TErrorMapWrite write = LoadErrorMap(layout, std::vector<qint8>(512, 1), steps);
    QCOMPARE(write.End, TErrorMapWriteEnd::SaveUnconfirmed);
    QCOMPARE(PowerUps(link.server), powerUps);
    QCOMPARE(MapBytes(link.server, layout, true), std::vector<qint8>(512, 1));

    steps.Saving = {};
    steps.BankStarting = [&](quint8 bank) {
      if (bank == 9) link.server.unplug();
    };
    const TErrorMapWrite unplugged = LoadErrorMap(layout, std::vector<qint8>(512, 2), steps);
    QCOMPARE(unplugged.End, TErrorMapWriteEnd::WriteFailed);
    QVERIFY(!unplugged.Restarted);
  }

  void aRefusedWriteStopsTheLoad() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // A locked configuration refuses writes to the map banks too.
    link.withModel([](sim::Model &m) { m.setStoredReg(0, 0x2E, 0x00); });
    link.server.clearExchangeLog();
    const TErrorMapWrite write =
        LoadErrorMap(*ErrorMapLayoutOf(FamilyNivUX, 5), std::vector<qint8>(512, 1), NoMapPauses());
    QCOMPARE(write.End, TErrorMapWriteEnd::WriteFailed);
    QCOMPARE(write.FailedBank, quint8(8));
    QCOMPARE(write.FailedRegister, std::optional<quint8>(0));
    QVERIFY(write.Written.isEmpty());
    QVERIFY(!KeySent(link.server));
  }

  // Bytes of an 8-bit map are never written into the 16-bit one.
  void the16BitMapTakesNoBytes() {
    TSimulatedLink link("nivux-b2");
    QVERIFY(link.open());
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUXBank2, 2);
    link.server.clearExchangeLog();
    QCOMPARE(LoadErrorMap(layout, std::vector<qint8>(512, 0), NoMapPauses()).End,
             TErrorMapWriteEnd::NotWritable);
    QCOMPARE(ZeroErrorMap(layout, NoMapPauses()).End, TErrorMapWriteEnd::NotWritable);
    QCOMPARE(CommandsSent(link.server), QStringList());
  }
};

QTEST_GUILESS_MAIN(TestErrorMapOperations)
#include "tst_errormapoperations.moc"
