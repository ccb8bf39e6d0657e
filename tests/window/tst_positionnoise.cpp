// Position-noise statistics against the simulator: the report in the memo and on the
// clipboard, with and without signal level, an encoder lost on the way or never there.

#include "SimulatedWindow.h"
#include "logic/TextHelpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A number formatted the way the rest of the program does, to see that it stays so.
QString ProgramNumber() { return FormatNumber(1234.5, 6, 1); }

QStringList ReportLines(const QString &report) { return report.split("\r\n", Qt::SkipEmptyParts); }

}  // namespace

class TestPositionNoise : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void restingEncoder();
  void noisyEncoderWithSignalLevel();
  void encoderLostOnTheWay();
  void noEncoderMeasuresNothing();
};

void TestPositionNoise::restingEncoder() {
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  const QString numberBefore = ProgramNumber();
  sim.window.btnPositionNoiseClick();

  const QString report = sim.window.mmShranjujIme->toPlainText();
  const QStringList lines = ReportLines(QGuiApplication::clipboard()->text());
  QCOMPARE(lines.size(), 7);
  QVERIFY(!sim.window.edAC_PosFiltVal->text().isEmpty());
  QCOMPARE(lines[0],
           "filtri:\t" + sim.window.edAC_PosFiltVal->text() + " , " + sim.window.edAC_VelFiltVal->text());
  QCOMPARE(lines[1], QString("vzorcev:\t5000"));
  QCOMPARE(lines[2].section('\t', 1), lines[3].section('\t', 1));  // minimum and maximum
  QCOMPARE(lines[4], QString("raztros:\t0,0"));
  QCOMPARE(lines[6], QString("6 sigma:\t0,0"));
  QCOMPARE(report.split('\n').size(), 8);  // the memo shows the same seven lines
  QCOMPARE(sim.window.btnPositionNoise->text(), QString("Position Noise"));
  QVERIFY(sim.window.btnPositionNoise->isEnabled());
  QCOMPARE(ProgramNumber(), numberBefore);
}

void TestPositionNoise::noisyEncoderWithSignalLevel() {
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  sim.setModel([](sim::Model &model) {
    model.setPositionNoise(3);
    model.setSignalLevel(1500, 0);
  });
  sim.window.cbTestSignalLevel->setChecked(true);
  sim.window.btnPositionNoiseClick();

  const QStringList lines = ReportLines(QGuiApplication::clipboard()->text());
  QCOMPARE(lines.size(), 11);
  QCOMPARE(lines[1], QString("vzorcev:\t500"));
  QVERIFY2(lines[4] != "raztros:\t0,0", qPrintable(lines[4]));
  QCOMPARE(lines[7], QString("Sig Lvl:\t1500"));
  QCOMPARE(lines[8], QString("Vel raztros:\t0,0"));
}

void TestPositionNoise::encoderLostOnTheWay() {
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  // The measurement lets the window's events through after every reading, so the encoder
  // goes after the first one, however fast the machine reads.
  QTimer::singleShot(0, [&] { sim.setModel([](sim::Model &model) { model.setEncoderPresent(false); }); });
  sim.window.btnPositionNoiseClick();

  // Only the samples actually read count.
  const QStringList lines = ReportLines(QGuiApplication::clipboard()->text());
  QCOMPARE(lines.size(), 7);
  const int samples = lines[1].section('\t', 1).toInt();
  QVERIFY2(samples > 0 && samples < 5000, qPrintable(lines[1]));
  QCOMPARE(lines[4], QString("raztros:\t0,0"));
}

void TestPositionNoise::noEncoderMeasuresNothing() {
  IsolateFromRealPorts();
  TMainForm window;
  window.initTimer->stop();
  window.mmShranjujIme->setPlainText("recording names");
  QGuiApplication::clipboard()->setText("the user's clipboard");
  TMessageCatcher messages;
  window.btnPositionNoiseClick();

  QCOMPARE(messages.texts.size(), 1);
  QVERIFY(messages.texts.first().startsWith("Position noise: no position could be read"));
  QCOMPARE(window.mmShranjujIme->toPlainText(), QString("recording names"));
  QCOMPARE(QGuiApplication::clipboard()->text(), QString("the user's clipboard"));
  QCOMPARE(window.btnPositionNoise->text(), QString("Position Noise"));
  QVERIFY(window.btnPositionNoise->isEnabled());
}

QTEST_MAIN(TestPositionNoise)
#include "tst_positionnoise.moc"
