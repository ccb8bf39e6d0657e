// Position-noise statistics against the simulator: the report in the memo and on the
// clipboard, with and without signal level, at the wrap point of the count, an
// encoder or interface lost on the way or an encoder never there, and its record.

#include "RecordRows.h"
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
  void noiseAtTheWrapPoint();
  void cutShortSaysWhy_data();
  void cutShortSaysWhy();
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

// A resting encoder at its zero, where the count wraps: the spread is its noise, not
// the count's whole range.
void TestPositionNoise::noiseAtTheWrapPoint() {
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  sim.setModel([](sim::Model &model) {
    model.setPosition(3, 0);
    model.setPositionNoise(2);
  });
  sim.window.btnPositionNoiseClick();

  const QStringList lines = ReportLines(QGuiApplication::clipboard()->text());
  const double spread = lines[4].section('\t', 1).replace(',', '.').toDouble();
  const double sixSigma = lines[6].section('\t', 1).replace(',', '.').toDouble();
  QVERIFY2(spread > 0 && spread < 40, qPrintable(lines[4]));
  QVERIFY2(sixSigma > 6 && sixSigma < 24, qPrintable(lines[6]));
  // The mean lies on the scale, next to one end of it.
  const double mean = lines[5].section('\t', 1).replace(',', '.').toDouble();
  QVERIFY2((mean >= 0 && mean < 5) || (mean > 524282 && mean <= 524288), qPrintable(lines[5]));
  const std::vector<TRecordRow> rows = RecordRows(sim);
  QCOMPARE(rows.size(), std::size_t(1));
  QCOMPARE(rows[0].Operation, QStringLiteral("noise-statistics"));
  QCOMPARE(rows[0].Outcome, QStringLiteral("done"));
  QCOMPARE(rows[0].Message, QGuiApplication::clipboard()->text());
}

void TestPositionNoise::cutShortSaysWhy_data() {
  QTest::addColumn<bool>("interfaceGone");
  QTest::addColumn<QString>("reason");
  QTest::newRow("encoder gone") << false << "the encoder stopped answering (";
  QTest::newRow("interface gone") << true << "the interface was lost (";
}

void TestPositionNoise::cutShortSaysWhy() {
  QFETCH(bool, interfaceGone);
  QFETCH(QString, reason);
  TSimulatedWindow sim("nivux");
  QVERIFY(sim.identify());
  TMessageCatcher messages;
  ReplyTimeoutMs = 100;
  // The measurement lets the window's events through after every reading, so the loss
  // comes after the first one, however fast the machine reads.
  QTimer::singleShot(0, [&] {
    if (interfaceGone)
      sim.server.unplug();
    else
      sim.setModel([](sim::Model &model) { model.setEncoderPresent(false); });
  });
  sim.window.btnPositionNoiseClick();
  ReplyTimeoutMs = 500;
  sim.window.initTimer->stop();

  // The samples actually read count, and the report says it ended early and why.
  const QStringList lines = ReportLines(QGuiApplication::clipboard()->text());
  QCOMPARE(lines.size(), 8);
  const int samples = lines[1].section('\t', 1).toInt();
  QVERIFY2(samples > 0 && samples < 5000, qPrintable(lines[1]));
  QCOMPARE(lines[4], QString("raztros:\t0,0"));
  const QString stopped = QStringLiteral("stopped early:\t%1 of 5000 samples; ").arg(samples) + reason;
  QVERIFY2(lines[7].startsWith(stopped), qPrintable(lines[7]));
  QTRY_COMPARE(messages.texts.size(), 1);
  const QString told =
      QStringLiteral("Position noise: the measurement stopped after %1 of 5000 samples: ").arg(samples) +
      reason;
  QVERIFY2(messages.texts[0].startsWith(told), qPrintable(messages.texts[0]));
  const std::vector<TRecordRow> rows = RecordRows(sim);
  QCOMPARE(rows.size(), std::size_t(1));
  QCOMPARE(rows[0].Outcome, QStringLiteral("failed"));
  QCOMPARE(rows[0].Message, messages.texts[0]);
  QCOMPARE(rows[0].After.value("samples").toInt(), samples);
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
