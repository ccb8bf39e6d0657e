// The error-map tools without a window, against the simulator: the read of each
// layout with its checksums, a saved map loaded back byte for byte, and what a failed
// write or save leaves behind.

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

TErrorMapLoadSteps NoPauses() {
  return {.Wait = [](quint32) {}, .BankStarting = {}, .Saving = {}};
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
    QVERIFY(ZeroErrorMap(layout));
    QCOMPARE(MapBytes(link.server, layout, true), std::vector<qint8>(original.size(), 0));

    const TErrorMapFileContent content = ParseErrorMapFile(ErrorMapFileLines(file), layout.points());
    QCOMPARE(content.Errors, QString());
    quint32 waited = 0;
    int saving = 0;
    const TErrorMapLoad load = LoadErrorMap(
        layout, content.Bytes,
        {.Wait = [&](quint32 ms) { waited += ms; }, .BankStarting = {}, .Saving = [&] { ++saving; }});
    QCOMPARE(load.Errors, QString());
    QVERIFY(load.Written && load.Saved);
    QCOMPARE(load.WrittenBanks.size(), layout.Banks);
    QCOMPARE(waited, 1500u);
    QCOMPARE(saving, 1);
    QCOMPARE(MapBytes(link.server, layout, false), original);
    QCOMPARE(MapBytes(link.server, layout, true), original);

    // The save recomputed the stored checksums for the new map.
    QVERIFY(ReadErrorMap(layout, read));
    for (int k = 0; k < layout.Banks; ++k) QCOMPARE(ErrorMapBankChecksum(read.Banks[k]), read.Stored[k]);
  }

  void aFailedSaveLeavesTheMapInRamOnly() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUX, 5);
    const std::vector<qint8> stored = MapBytes(link.server, layout, true);
    const std::vector<qint8> zeros(512, 0);
    TErrorMapLoadSteps steps = NoPauses();
    steps.Saving = [&] { link.withModel([](sim::Model &m) { m.setEncoderPresent(false); }); };
    const TErrorMapLoad load = LoadErrorMap(layout, zeros, steps);
    QVERIFY(load.Written);
    QVERIFY(!load.Saved);
    QCOMPARE(load.Errors, QStringLiteral("Save to flash: Error writing to KEY register\r\n"
                                         "Save to flash: Error writing to CMD register\r\n"));
    QCOMPARE(MapBytes(link.server, layout, false), zeros);
    QCOMPARE(MapBytes(link.server, layout, true), stored);
  }

  void aRefusedWriteStopsTheLoad() {
    TSimulatedLink link("nivux");
    QVERIFY(link.open());
    // A locked configuration refuses writes to the map banks too.
    link.withModel([](sim::Model &m) { m.setStoredReg(0, 0x2E, 0x00); });
    link.server.clearExchangeLog();
    const TErrorMapLoad load =
        LoadErrorMap(*ErrorMapLayoutOf(FamilyNivUX, 5), std::vector<qint8>(512, 1), NoPauses());
    QCOMPARE(load.Errors, QStringLiteral("Bank 8, Register 0 write error! Process terminated.\r\n"));
    QVERIFY(!load.Written);
    QVERIFY(load.WrittenBanks.isEmpty());
    QVERIFY(!CommandsSent(link.server, "Ws").contains(QStringLiteral("Ws183:072")));  // no key
  }

  // Bytes of an 8-bit map are never written into the 16-bit one.
  void the16BitMapTakesNoBytes() {
    TSimulatedLink link("nivux-b2");
    QVERIFY(link.open());
    const TErrorMapLayout layout = *ErrorMapLayoutOf(FamilyNivUXBank2, 2);
    link.server.clearExchangeLog();
    QVERIFY(!LoadErrorMap(layout, std::vector<qint8>(512, 0), NoPauses()).Errors.isEmpty());
    QVERIFY(!ZeroErrorMap(layout));
    QCOMPARE(CommandsSent(link.server), QStringList());
  }
};

QTEST_GUILESS_MAIN(TestErrorMapOperations)
#include "tst_errormapoperations.moc"
