// The command line's files are the window's: for the same simulated encoder,
// lumivatra-cli writes byte for byte what the window's save writes, so a file saved by
// one loads in the other.

#include "FileDialogAnswer.h"
#include "SimulatedWindow.h"

#include <QFile>
#include <QProcess>

namespace {

QByteArray Contents(const QString &fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using TSave = void (TMainForm::*)();

}  // namespace

class TestCliFiles : public QObject {
  Q_OBJECT

 private slots:
  void filesEqualTheWindows_data() {
    QTest::addColumn<TSave>("save");
    QTest::addColumn<QStringList>("command");
    QTest::newRow("all banks") << &TMainForm::btnSaveAllBanksClick << QStringList{"export-banks"};
    QTest::newRow("user memory") << &TMainForm::btnUserMemSaveFileClick << QStringList{"usermem", "save"};
    QTest::newRow("error map") << &TMainForm::btnErrorMapSaveFileClick << QStringList{"errmap", "save"};
  }
  void filesEqualTheWindows() {
    QFETCH(TSave, save);
    QFETCH(QStringList, command);
    TSimulatedWindow simulated("nivux");
    QVERIFY(simulated.identify());
    const QString windowFile = simulated.linkDirectory.filePath(QStringLiteral("window.csv"));
    const QString cliFile = simulated.linkDirectory.filePath(QStringLiteral("cli.csv"));
    {
      const TMessageCatcher catcher;
      const TFileDialogAnswer answer(windowFile);
      (simulated.window.*save)();
      QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(u'\n')));
    }
    // The port is the command line's now.
    ClosePort(InterfacePort);
    QProcess cli;
    cli.start(QStringLiteral(LUMIVATRA_CLI), QStringList{"--port", simulated.port()} + command << cliFile);
    QVERIFY(cli.waitForFinished(60000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
    const QByteArray written = Contents(windowFile);
    QVERIFY(written.size() > 100);
    QCOMPARE(Contents(cliFile), written);
  }
};

QTEST_MAIN(TestCliFiles)
#include "tst_clifiles.moc"
