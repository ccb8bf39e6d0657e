// The built-in simulator as `lumivatra --simulate` and `lumivatra-cli --simulate` start it: the encoder's firmware
// and part number can be chosen, so every firmware gate is reachable without hardware.

#include "sim/InProcess.h"

#include <QtTest>

class TestSimulation : public QObject {
  Q_OBJECT

 private slots:
  void firmwareAndPartNumberReachTheEncoder() {
    QString error;
    const std::unique_ptr<sim::PtyServer> server = StartSimulation(
        QStringLiteral("nivux"), &error, QStringLiteral("2.5.8.1522"), QStringLiteral("QD049-R06-ST19"));
    QVERIFY2(server != nullptr, qPrintable(error));
    server->withModel([](sim::Model &m) {
      QCOMPARE(m.profile().firmware.svn, 1522u);
      QCOMPARE(m.profile().partNumber, std::string("QD049-R06-ST19"));
    });
  }

  void anImpossibleVariantIsReported() {
    QString error;
    QVERIFY(StartSimulation(QStringLiteral("nivux"), &error, QStringLiteral("2.5.8.70000")) == nullptr);
    QVERIFY(!error.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestSimulation)
#include "tst_simulation.moc"
