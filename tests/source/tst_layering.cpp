// The layers of src/ as the build relies on them: logic < link < operations < record
// < window and cli. A file includes headers of its own layer or a lower one only; the
// window and the command line never include each other; Qt Widgets, Qt PrintSupport
// and the chart component are the window's alone, and the simulator is reached only by
// the front ends that serve it. Every violation is named by file and line.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The order gives each layer its rank: logic 0, link 1, operations 2, record 3, window 4, cli 5.
// Rank then lowers cli to 4.
const QStringList Layers = {QStringLiteral("logic"),  QStringLiteral("link"),   QStringLiteral("operations"),
                            QStringLiteral("record"), QStringLiteral("window"), QStringLiteral("cli")};
// Window's index in Layers. It becomes the shared top rank, because Rank clamps cli's index 5 down
// to it.
constexpr int FrontEndRank = 4;

// The rank of a layer; window and cli share the top rank.
int Rank(const QString &layer) { return std::min<int>(int(Layers.indexOf(layer)), FrontEndRank); }

// Only window and cli are front ends. A name missing from Layers gets index -1 and ranks -1, but
// LayerViolations checks membership before it asks for any rank.
bool IsFrontEnd(const QString &layer) { return Rank(layer) == FrontEndRank; }

// A header of a window-only module: a path into one, or a class header that one of
// them provides (<QMessageBox> is Qt Widgets).
bool IsWindowOnlyHeader(const QString &header) {
  // The chart component is recognised by its bare header name, separately from the module
  // directories.
  if (header == QLatin1String("qcustomplot.h")) return true;
  // WINDOW_ONLY_MODULE_DIRS holds '|'-separated directories. They are split once, on the first
  // call, and empty pieces are dropped.
  static const QStringList modules =
      QString::fromUtf8(WINDOW_ONLY_MODULE_DIRS).split(u'|', Qt::SkipEmptyParts);
  for (const QString &moduleDir : modules) {
    // The module's name is the last component of its directory. So a header written as
    // <QtWidgets/QMessageBox> matches by prefix when a listed directory ends in QtWidgets.
    const QString module = QFileInfo(moduleDir).fileName();
    // A bare class header such as <QMessageBox> matches when a file of that name exists in the
    // module's directory. <QString> and <QColor> are found in none of them, which keeps them
    // allowed everywhere.
    if (header.startsWith(module + u'/') || QFileInfo::exists(moduleDir + u'/' + header)) return true;
  }
  return false;
}

}  // namespace

// The violations in one file's text; path is relative to src/ ("logic/config/X.cpp").
QStringList LayerViolations(const QString &path, const QString &text) {
  QStringList violations;
  // The first folder of the path is its layer: "logic/config/X.cpp" gives "logic".
  const QString layer = path.section(u'/', 0, 0);
  // A file outside the layers gets this single violation, and none of its includes are checked.
  if (!Layers.contains(layer)) return {path + QStringLiteral(": a file outside the layers' folders")};
  // Group 1 captures the opening delimiter and group 2 the header. Spaces are allowed before and
  // after '#'.
  static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QRegularExpressionMatch match = include.match(lines[i]);
    if (!match.hasMatch()) continue;
    const QString header = match.captured(2);
    // Lines count from 1, so an include on the second line is reported as ":2:", as in the "logic
    // includes link" row. trimmed() also drops a trailing '\r' from CRLF text.
    const QString where = QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    // Angle-bracket includes are tested only for window-only headers and never count as a layer
    // include; window itself may use them all.
    if (match.captured(1) == u'<') {
      if (layer != QLatin1String("window") && IsWindowOnlyHeader(header))
        violations << where + QStringLiteral(" (a window-only header in ") + layer + u')';
      continue;
    }
    if (!header.contains(u'/')) continue;  // generated files of the build (moc)
    // The first folder of the included path, e.g. "link" for "link/Serial_driver.h".
    const QString target = header.section(u'/', 0, 0);
    // sim is tested before the layer list because it is not a layer itself. Only window and cli
    // may include it.
    if (target == QLatin1String("sim")) {
      if (!IsFrontEnd(layer)) violations << where + QStringLiteral(" (the simulator from ") + layer + u')';
    } else if (!Layers.contains(target)) {
      violations << where + QStringLiteral(" (not a layer: ") + target + u')';
    } else if (Rank(target) > Rank(layer)) {
      violations << where + QStringLiteral(" (%1 includes the higher layer %2)").arg(layer, target);
    } else if (IsFrontEnd(layer) && IsFrontEnd(target) && target != layer) {
      violations << where + QStringLiteral(" (%1 includes %2)").arg(layer, target);
    }
  }
  return violations;
}

class TestLayering : public QObject {
  Q_OBJECT

 private slots:
  void plantedViolationsAreNamed_data();
  void plantedViolationsAreNamed();
  void sourcesKeepTheirLayers();
};

// Each row plants at most one violation; an empty expectation means the text must pass.
void TestLayering::plantedViolationsAreNamed_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("violation");  // empty: none
  QTest::newRow("logic includes link") << "logic/monitor/AirGap.cpp"
                                       << "#include <cmath>\n#include \"link/Serial_driver.h\"\n"
                                       << "logic/monitor/AirGap.cpp:2: #include \"link/Serial_driver.h\" "
                                          "(logic includes the higher layer link)";
  QTest::newRow("link includes operations") << "link/X.h"
                                            << "#include \"operations/tools/BankOperations.h\""
                                            << "link/X.h:1: #include \"operations/tools/BankOperations.h\" "
                                               "(link includes the higher layer operations)";
  QTest::newRow("operations includes record") << "operations/config/X.cpp"
                                              << "#include \"record/Recorder.h\""
                                              << "operations/config/X.cpp:1: #include \"record/Recorder.h\" "
                                                 "(operations includes the higher layer record)";
  QTest::newRow("record includes window") << "record/X.cpp"
                                          << "#include \"logic/Colors.h\"\n#include \"window/Main.h\""
                                          << "record/X.cpp:2: #include \"window/Main.h\" "
                                             "(record includes the higher layer window)";
  QTest::newRow("widgets in record")
      << "record/X.cpp"
      << "#include <QTableView>"
      << "record/X.cpp:1: #include <QTableView> (a window-only header in record)";
  QTest::newRow("front ends use record")
      << "cli/X.cpp"
      << "#include \"record/Recorder.h\"\n#include \"operations/tools/BankOperations.h\""
      << "";
  QTest::newRow("widgets in operations")
      << "operations/config/X.cpp"
      << "\n#include <QMessageBox>"
      << "operations/config/X.cpp:2: #include <QMessageBox> (a window-only header in operations)";
  QTest::newRow("widgets module path in logic")
      << "logic/X.cpp"
      << "#include <QtWidgets/QMessageBox>"
      << "logic/X.cpp:1: #include <QtWidgets/QMessageBox> (a window-only header in logic)";
  QTest::newRow("chart in cli") << "cli/X.cpp"
                                << "#include <qcustomplot.h>"
                                << "cli/X.cpp:1: #include <qcustomplot.h> (a window-only header in cli)";
  QTest::newRow("cli includes window") << "cli/X.cpp"
                                       << "#include \"window/Main.h\""
                                       << "cli/X.cpp:1: #include \"window/Main.h\" (cli includes window)";
  QTest::newRow("window includes cli") << "window/X.cpp"
                                       << "#include \"cli/Commands.h\""
                                       << "window/X.cpp:1: #include \"cli/Commands.h\" (window includes cli)";
  QTest::newRow("simulator from link")
      << "link/X.cpp"
      << "#include \"sim/PtyServer.h\""
      << "link/X.cpp:1: #include \"sim/PtyServer.h\" (the simulator from link)";
  // A folder missing from Layers is reported even though it is included from window, the top
  // layer.
  QTest::newRow("old folder") << "window/X.cpp"
                              << "#include \"app/Main.h\""
                              << "window/X.cpp:1: #include \"app/Main.h\" (not a layer: app)";
  QTest::newRow("window uses everything")
      << "window/X.cpp"
      << "#include <QMessageBox>\n#include \"logic/Colors.h\"\n#include \"sim/PtyServer.h\""
      << "";
  QTest::newRow("core headers anywhere") << "logic/X.cpp"
                                         << "#include <QString>\n#include <QColor>\n#include <vector>"
                                         << "";
}

void TestLayering::plantedViolationsAreNamed() {
  QFETCH(QString, path);
  QFETCH(QString, text);
  QFETCH(QString, violation);
  // The whole list is compared, so an extra violation fails a row as surely as a missing one.
  QCOMPARE(LayerViolations(path, text), violation.isEmpty() ? QStringList() : QStringList{violation});
}

// Walks SOURCE_DIR recursively for .h and .cpp files. The path relative to it makes the first
// folder the file's layer.
void TestLayering::sourcesKeepTheirLayers() {
  const QDir src(QStringLiteral(SOURCE_DIR));
  QStringList violations;
  int files = 0;
  for (QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();) {
    QFile file(it.next());
    // A file that cannot be opened fails the test at once and names the file.
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    violations << LayerViolations(src.relativeFilePath(file.fileName()), QString::fromUtf8(file.readAll()));
    ++files;
  }
  // Guards against a wrong SOURCE_DIR, which would otherwise pass with no files checked.
  QVERIFY2(files > 0, "no sources found");
  // One line each: a failure message of Qt Test would cut a long list short.
  for (const QString &violation : std::as_const(violations)) qCritical().noquote() << violation;
  QVERIFY2(
      violations.isEmpty(),
      qPrintable(QStringLiteral("%1 includes break the layers, each named above").arg(violations.size())));
}

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
