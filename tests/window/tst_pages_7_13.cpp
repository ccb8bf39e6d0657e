// The window's pages 7 to 13 as built: every control under its name with its
// caption, hint and initial state, the keyboard order within the pages, and the
// fixed geometry of the bar displays that the status and debug steps move.

#include "link/Serial_driver.h"
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"
#include "window/shell/PageParts.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

namespace {

// These are bit flags that a data row combines with |; Plain is zero. For example, Hidden |
// Disabled is 3, and the test checks each bit separately.
enum State { Plain = 0, Hidden = 1, Disabled = 2, ReadOnly = 4 };

// The caption is whichever text the control shows, tried in this order: button text (check boxes
// included, as they are QAbstractButtons), group title, label text, line edit text, plain-text
// contents. Any other widget gives an empty string, so spin boxes, charts and shapes are listed
// with "".
QString captionOf(const QWidget *widget) {
  if (auto *button = qobject_cast<const QAbstractButton *>(widget)) return button->text();
  if (auto *group = qobject_cast<const QGroupBox *>(widget)) return group->title();
  if (auto *label = qobject_cast<const QLabel *>(widget)) return label->text();
  if (auto *edit = qobject_cast<const QLineEdit *>(widget)) return edit->text();
  if (auto *memo = qobject_cast<const QPlainTextEdit *>(widget)) return memo->toPlainText();
  return {};
}

// Only line edits and plain-text edits can report read-only. Any other control returns false, so
// its data row must not set the ReadOnly flag.
bool isReadOnly(const QWidget *widget) {
  if (auto *edit = qobject_cast<const QLineEdit *>(widget)) return edit->isReadOnly();
  if (auto *memo = qobject_cast<const QPlainTextEdit *>(widget)) return memo->isReadOnly();
  return false;
}

}  // namespace

// One TMainForm is shared by every test in this class; it is built in initTestCase and deleted in
// cleanupTestCase. A test that changes a control leaves that change for the tests after it. QtTest
// runs the slots in declaration order, so the initial-state checks come before
// logCommsSwitchesTheLogBothWays.
class TestPages7To13 : public QObject {
  Q_OBJECT

 private:
  TMainForm *form = nullptr;

  // This looks a control up by objectName anywhere under the form and returns nullptr if none has
  // that name. If several share a name, findChild returns one of them.
  QWidget *widget(const QString &name) const { return form->findChild<QWidget *>(name); }

 private slots:
  void initTestCase() { form = new TMainForm; }
  void cleanupTestCase() { delete form; }

  void controlsExistWithCaptionHintAndState_data();
  void controlsExistWithCaptionHintAndState();
  void spinEditsHaveRangeAndDefault_data();
  void spinEditsHaveRangeAndDefault();
  void lampsStartInTheirColour_data();
  void lampsStartInTheirColour();
  void tabOrderFollowsTheTable_data();
  void tabOrderFollowsTheTable();
  void barsStandOnTheirBackground_data();
  void barsStandOnTheirBackground();
  void chartsAreSetUpForTheirSeries();
  void logCommsSwitchesTheLogBothWays();
  void rowsOfHiddenControlsStaySeparate();
};

// The data tag of each row is the control's objectName, which the test uses to find it. The row
// helper defaults the hint to empty and the state to Plain, so most rows give only a page, a name
// and a caption.
void TestPages7To13::controlsExistWithCaptionHintAndState_data() {
  QTest::addColumn<QString>("page");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  QTest::addColumn<int>("state");
  const auto row = [](const char *page, const char *name, const QString &caption, const QString &hint = {},
                      int state = Plain) {
    QTest::newRow(name) << QString(page) << caption << hint << state;
  };

  const char *config = "TabNivUXConfig";
  // The seven configuration edits start empty, visible, enabled and editable.
  for (const char *name : {"edAC_Offset", "edAC_PosFiltVal", "edAC_PosFiltSpeed", "edAC_VelFiltVal",
                           "edAC_VelFiltSpeed", "edAC_multiturn", "edAC_MTarc"})
    row(config, name, "");
  row(config, "edAC_WriteProtect", "", {}, ReadOnly);
  row(config, "Label16", "Position Offset");
  row(config, "Label17", "Pos Filter Value");
  row(config, "Label18", "Pos Filter Speed");
  row(config, "Label19", "Velocity Filter Value");
  row(config, "Label20", "Velocity Filter Speed");
  row(config, "Label22", "New Multiturn counter");
  row(config, "btnNivUXconfigRead", "Read");
  row(config, "btnNivUXconfigWrite", "Write");
  row(config, "btnAC_NewMultiturn", "Apply");
  row(config, "btnAC_ResetToFactory", "Reset to factory");
  row(config, "grpNivuxZero", " Zero preset  ");
  row(config, "btnNivuxSetZero", "Set zero here", "Preset zero position on current encoder position");
  row(config, "lblNivuxZeroStatus", "...");
  row(config, "lbl_edAC_2E", "Write protect");
  row(config, "lblAC_WriteProtect", "...");
  row(config, "lbl_edAC_18", "Multiturn Error Arc");
  row(config, "lblAC_MTarc", "...");
  row(config, "lblCkecksumConfig", "...");

  const char *errorMap = "TabNivUXErrorMap";
  row(errorMap, "ChartErrMap", "");
  row(errorMap, "btnNivUXErrMapRead", "Read");
  row(errorMap, "btnErrorMapSaveFile", "Save to file");
  row(errorMap, "btnErroMapLoadFile", "Load from file", {}, Disabled);
  // btn1 is built hidden and is still expected on the error-map page with its caption.
  row(errorMap, "btn1", "na nulo", {}, Hidden);
  row(errorMap, "lblErrMapChecksum", "...");
  row(errorMap, "lblErrMapChecksum2", "...");

  const char *calibration = "tabCalibration";
  row(calibration, "edACAL_arc", "", "Valid range: 180 to 360");
  row(calibration, "lbl_edACAL_arc", "Calibration arc length (deg)");
  row(calibration, "btnAC_StartCal", "Start calibration");
  row(calibration, "progBarCal", "");
  row(calibration, "GroupBox4", "Self-calibration status");
  row(calibration, "pnlAselfCalParamOutOfRange", "Input Arc Length out of range");
  row(calibration, "pnlAselfCalFinished", "Procedure finished");
  row(calibration, "pnlAselfCalOutOfRange", "Calibration out of range");
  row(calibration, "pnlAselfCalTimeout", "Timeout - 10 seconds expired");
  row(calibration, "pnlAselfCalSucessfull", "Calibration successfull");
  row(calibration, "pnlAselfCalNoCorrection", "No correction necessary");
  row(calibration, "pnlASelfCalUserErrMap", "User Error map in use");
  row(calibration, "pnlASelfCalEncoderError", "Encoder in Error state");
  row(calibration, "pnlASelfCalNumericalErr", "Numerical error");
  row(calibration, "pnlASelfCalRadialDisp", "Radial displacement too high");
  row(calibration, "pnlASelfCalWriteErr", "NVRAM Write error");
  row(calibration, "lblAselfCalResult", "...");
  row(calibration, "edACAL_timeout", "", "Valid range: 1 to 255 s");
  row(calibration, "lbl_edACAL_timeout", "Calibration Timeout (sec)");
  row(calibration, "btnCopySelfCalResults", "Copy", "Copy Self-calibration results to Clipboard");

  const char *debug = "TabNivUXDebug";
  // The debug unlock button exists on the debug page but starts hidden.
  row(debug, "btnNivUXDebugUnlock", "Debug Unlock", {}, Hidden);
  row(debug, "btnNivUXDebugRead", "Read");
  row(debug, "ChartDebug", "");
  row(debug, "lblKodaNaGrafu", "Koda");
  row(debug, "btnDbgOvojnicaReset", "Clear");
  row(debug, "btnDbgMaxUpdate", "Max update");
  row(debug, "btnNivUXReadHardFault", "Hard Fault");
  row(debug, "lblNivUXdbg_cycle", "Cycle");
  row(debug, "lblSensorResetCounter", "ResetCounter");
  row(debug, "lblNivUXdbg_dekod", "Dekod");
  row(debug, "lblNivUXdbg_NaklonSenzorja", "NaklonSenzorja", "Klik za prikaz črt");
  for (const char *name : {"shBgFFT", "shLevo", "shCenter", "shDesno"}) row(debug, name, "");

  const char *dravoConfig = "tabDravoConfig";
  row(dravoConfig, "edOC0_00", "");
  row(dravoConfig, "edOC_multiturn", "");
  row(dravoConfig, "edOC0_2E", "", {}, ReadOnly);
  row(dravoConfig, "Label30", "0.00.u32 Position Offset");
  row(dravoConfig, "Label31", "New Multiturn counter");
  row(dravoConfig, "Label42", "0.2E.u8 Write protect");
  row(dravoConfig, "lblOC0_2E", "...");
  row(dravoConfig, "btnOC_NewMultiturn", "Apply");
  row(dravoConfig, "btnOC_ResetToFactory", "Reset to factory");
  row(dravoConfig, "btnDravoConfigWrite", "Write");
  row(dravoConfig, "btnDravoConfigRead", "Read");
  row(dravoConfig, "grpDravoZero", " Zero preset  ");
  row(dravoConfig, "btnDravoZero", "Set zero here", "Preset zero position on current encoder position");
  row(dravoConfig, "lblDravoZeroStatus", "...");

  const char *dravoStatus = "tabDravoStatus";
  for (const char *name : {"pnlDravoStatus", "pnlDravoVelocity", "pnlDravoTemp", "pnlDravoSignalLvl",
                           "pnlDravoBBMstatus", "shOBgSignal", "shOSignalLevel"})
    row(dravoStatus, name, "");
  row(dravoStatus, "Label33", "Status bits");
  row(dravoStatus, "Label35", "Velocity");
  row(dravoStatus, "Label34", "Temperature");
  row(dravoStatus, "Label36", "Signal Level");
  row(dravoStatus, "Label37", "BBM multiturn status");
  row(dravoStatus, "GroupBox5", " Encoder Status ");
  row(dravoStatus, "pnlOSignalLow", "Signal Low");
  row(dravoStatus, "pnlOSafety", "Safety comp.", "Redundacy deviation > 20°");
  row(dravoStatus, "pnlOError", "Error", "General Error");
  row(dravoStatus, "pnlOWarning", "Warning", "General Warning");
  row(dravoStatus, "pnlOTemperature", "Temerature");
  row(dravoStatus, "pnlOmultiturn", "Multiturn Err");
  row(dravoStatus, "pnlOSpeed", "Speed");
  row(dravoStatus, "pnlOAngle", "Acceleration", "position has changed for > 20° in 20 µsec");
  row(dravoStatus, "pnlOSignalHigh", "Signal High");
  row(dravoStatus, "GroupBox6", " BBM Multiturn Status ");
  row(dravoStatus, "pnlObbmBAT_ERR", "BAT_ERR", "Battery voltage is below required level.");
  row(dravoStatus, "pnlObbmPOS_ERR", "POS_ERR", "General error in position.");
  row(dravoStatus, "pnlObbmCOMM_WNG", "COMM_WNG",
      "Communication error occured during regular status checking.");
  row(dravoStatus, "pnlObbmSPEED_ERR", "SPEED_ERR",
      "Encoder’s position changed during initialization. This could cause an error at writing a new MT "
      "counter "
      "value.");
  row(dravoStatus, "pnlObbmBAT_WNG", "BAT_WNG", "Battery voltage is near minimum level.");
  row(dravoStatus, "pnlObbmCOMM_ERR", "COMM_ERR",
      "Error at internal encoder communication. The cause for this could be physical damage on the "
      "communication "
      "lines or irregular intialization procedure.");
  row(dravoStatus, "pnlObbmPOS_WNG", "POS_WNG",
      "Multiturn value is checked at a regular interval. Error was detected during this check. See POS_ERR. "
      "Position is still valid but it won’t be anymore on the next power on.");
  row(dravoStatus, "lblDravoSerial", "...");
  row(dravoStatus, "lblDravoAirGap", "...", "Valid for 12 mm magnet");

  const char *test = "tabTest";
  row(test, "cbShranjujMeritveDebug", "Record measurements to file (Debug)");
  row(test, "lbl2", "Recording duration (sec) \r\n(0 = no limit)");
  row(test, "seCasShranjevanja", "");
  row(test, "lbl3", "Delay between readings (ms)");
  row(test, "seFrekvencaBranja", "", "Število meritev, ki jih shrani");
  row(test, "mmShranjujIme", "", {}, ReadOnly);
  // The power-cycling group is hidden, and so are most of its controls. The exceptions are
  // cbCiklirajStacionarno, which is listed as Plain, and its hidden neighbours.
  row(test, "GroupBoxPowerCycle", " Power Cycling test ", {}, Hidden);
  row(test, "lblonoff", "Number on/off cycles", {}, Hidden);
  row(test, "seSteviloIzklopov", "", {}, Hidden);
  row(test, "cbCiklirajIzklope", "Start", {}, Hidden);
  row(test, "lblonoffdelay", "Delay (ms)", {}, Hidden);
  row(test, "seIzklopDelayMin", "", "Random between MIN", Hidden);
  row(test, "cbCiklirajStacionarno", "Pri miru");
  row(test, "seIzklopDelayMax", "", "Random between MAX", Hidden);
  row(test, "cbShranjujMeritvePos", "Record position to file (Fast)");
  row(test, "btn2", "Max update rate");
  row(test, "cbShranjujMeritveDetail", "Record position, status and air gap");
  row(test, "btnPositionNoise", "Position Noise", "Pomeri statistiko pozicijskega šuma", Hidden);
  row(test, "cbTestSignalLevel", "SignalLevel",
      "Pri statistiki meri tudi Signal level (manjše število vzorcev!)", Hidden);
  row(test, "cbShranjujMeritvePosFAST", "Record position to file (Super-fast, blocking)",
      "NOTE: Enabling this function will make software un-responsive for selected recording duration!!");
  row(test, "cbLogComms", "Log comms");
  row(test, "lblShraniElapsedTimeMs", "Elapsed Time");
}

// Each row checks that the named control exists, lies on its page at any depth, and has the
// expected caption and tooltip. It also checks the three state flags, and that a check box starts
// unchecked.
void TestPages7To13::controlsExistWithCaptionHintAndState() {
  QFETCH(QString, page);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  QFETCH(int, state);

  const QWidget *control = widget(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY2(control, "no control of that name");
  const QWidget *pageWidget = widget(page);
  QVERIFY(pageWidget);
  // isAncestorOf follows parents up through group boxes and layouts, so a control nested in a
  // group still counts as on its page.
  QVERIFY2(pageWidget->isAncestorOf(control), "the control lies on another page");
  QCOMPARE(captionOf(control), caption);
  QCOMPARE(control->toolTip(), hint);
  // isHidden is true only for an explicit hide, so this check works even though the form is never
  // shown, where isVisible would be false for every control.
  QCOMPARE(control->isHidden(), bool(state & Hidden));
  // isEnabled is also false when an ancestor is disabled, so a Disabled row covers a control
  // disabled through its parent too.
  QCOMPARE(control->isEnabled(), !(state & Disabled));
  QCOMPARE(isReadOnly(control), bool(state & ReadOnly));
  if (auto *check = qobject_cast<const QCheckBox *>(control)) QVERIFY(!check->isChecked());
}

// Rows give each spin box's minimum, maximum and initial value; the data tag is its objectName.
void TestPages7To13::spinEditsHaveRangeAndDefault_data() {
  QTest::addColumn<int>("minimum");
  QTest::addColumn<int>("maximum");
  QTest::addColumn<int>("value");
  QTest::newRow("seCasShranjevanja") << 0 << 10000 << 20;
  QTest::newRow("seFrekvencaBranja") << 1 << 10000 << 50;
  QTest::newRow("seSteviloIzklopov") << 0 << 100000 << 5000;
  QTest::newRow("seIzklopDelayMin") << 10 << 10000 << 150;
  QTest::newRow("seIzklopDelayMax") << 10 << 10000 << 400;
}

void TestPages7To13::spinEditsHaveRangeAndDefault() {
  QFETCH(int, minimum);
  QFETCH(int, maximum);
  QFETCH(int, value);
  const auto *spin = form->findChild<QSpinBox *>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(spin);
  QCOMPARE(spin->minimum(), minimum);
  QCOMPARE(spin->maximum(), maximum);
  QCOMPARE(spin->value(), value);
}

// The count is the number of TPanel lamps anywhere under the group. 11 matches the eleven
// self-calibration lamps listed for the calibration page. 9 matches the encoder-status lamps
// listed under GroupBox5, and 7 the BBM lamps listed under GroupBox6.
void TestPages7To13::lampsStartInTheirColour_data() {
  QTest::addColumn<QColor>("colour");
  QTest::addColumn<int>("lamps");
  QTest::newRow("GroupBox4") << Colors::Grey << 11;
  QTest::newRow("GroupBox5") << Colors::Silver << 9;
  QTest::newRow("GroupBox6") << Colors::Silver << 7;
}

// The count must match exactly, so an added or lost lamp fails. Every lamp must start in the row's
// colour with a sunken frame, and a failure names the offending panel.
void TestPages7To13::lampsStartInTheirColour() {
  QFETCH(QColor, colour);
  QFETCH(int, lamps);
  const QWidget *group = widget(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(group);
  const QList<TPanel *> panels = group->findChildren<TPanel *>();
  QCOMPARE(panels.size(), lamps);
  for (const TPanel *panel : panels) {
    QVERIFY2(panel->color() == colour, qPrintable(panel->objectName()));
    QCOMPARE(panel->frameShadow(), QFrame::Sunken);
  }
}

// Each list is the expected Tab order within the page named by the data tag. Hidden controls are
// listed too, because the walk below does not check visibility.
void TestPages7To13::tabOrderFollowsTheTable_data() {
  QTest::addColumn<QStringList>("order");
  QTest::newRow("TabNivUXConfig") << QStringList{
      "edAC_Offset",        "btnNivUXconfigRead",   "edAC_PosFiltVal", "edAC_PosFiltSpeed",
      "edAC_VelFiltVal",    "edAC_VelFiltSpeed",    "edAC_multiturn",  "btnNivUXconfigWrite",
      "btnAC_NewMultiturn", "btnAC_ResetToFactory", "btnNivuxSetZero", "edAC_WriteProtect",
      "edAC_MTarc"};
  QTest::newRow("TabNivUXErrorMap") << QStringList{"btnNivUXErrMapRead", "btnErrorMapSaveFile",
                                                   "btnErroMapLoadFile", "btn1"};
  QTest::newRow("tabCalibration") << QStringList{"edACAL_arc", "btnAC_StartCal", "edACAL_timeout",
                                                 "btnCopySelfCalResults"};
  QTest::newRow("TabNivUXDebug") << QStringList{"btnNivUXDebugUnlock", "btnNivUXDebugRead",
                                                "btnDbgOvojnicaReset", "btnDbgMaxUpdate",
                                                "btnNivUXReadHardFault"};
  QTest::newRow("tabDravoConfig") << QStringList{"edOC0_00",
                                                 "edOC_multiturn",
                                                 "btnOC_NewMultiturn",
                                                 "btnOC_ResetToFactory",
                                                 "btnDravoConfigWrite",
                                                 "btnDravoConfigRead",
                                                 "btnDravoZero",
                                                 "edOC0_2E"};
  // The power-cycling group's members take their turn where the group stands.
  QTest::newRow("tabTest") << QStringList{"cbShranjujMeritveDebug",
                                          "seCasShranjevanja",
                                          "seFrekvencaBranja",
                                          "mmShranjujIme",
                                          "seSteviloIzklopov",
                                          "cbCiklirajIzklope",
                                          "seIzklopDelayMin",
                                          "cbCiklirajStacionarno",
                                          "seIzklopDelayMax",
                                          "cbShranjujMeritvePos",
                                          "btn2",
                                          "cbShranjujMeritveDetail",
                                          "btnPositionNoise",
                                          "cbTestSignalLevel",
                                          "cbShranjujMeritvePosFAST",
                                          "cbLogComms"};
}

void TestPages7To13::tabOrderFollowsTheTable() {
  QFETCH(QStringList, order);
  QWidget *page = widget(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(page);
  // Walk the window's focus chain once round from the page and note, in chain
  // order, the named controls that Tab stops at.
  QStringList seen;
  // The focus chain is a ring through all the window's widgets, so the walk stops when it comes
  // back to the page. Unlisted widgets and widgets outside the page are skipped. A listed control
  // that does not accept Tab focus is left out of "seen", and the comparison then fails.
  for (QWidget *next = page->nextInFocusChain(); next != page; next = next->nextInFocusChain()) {
    if (order.contains(next->objectName()) && page->isAncestorOf(next) &&
        (next->focusPolicy() & Qt::TabFocus))
      seen << next->objectName();
  }
  QCOMPARE(seen, order);
}

// Each row names a bar (the data tag), the background it stands on and its fill colour. The left
// and right FFT bars are blue and the centre bar is the green lamp colour.
void TestPages7To13::barsStandOnTheirBackground_data() {
  QTest::addColumn<QString>("background");
  QTest::addColumn<QColor>("colour");
  QTest::newRow("shOSignalLevel") << "shOBgSignal" << Colors::LampGreen;
  QTest::newRow("shLevo") << "shBgFFT" << QColor(0x00, 0x00, 0xA8);
  QTest::newRow("shCenter") << "shBgFFT" << Colors::LampGreen;
  QTest::newRow("shDesno") << "shBgFFT" << QColor(0x00, 0x00, 0xA8);
}

// The status and debug steps set a bar's height and put its top at the background's
// bottom edge minus that height; that only works while bar and background share a
// parent and the bar lies within the background's width.
void TestPages7To13::barsStandOnTheirBackground() {
  QFETCH(QString, background);
  QFETCH(QColor, colour);
  const auto *bar = form->findChild<TShape *>(QString::fromLatin1(QTest::currentDataTag()));
  const auto *ground = form->findChild<TShape *>(background);
  QVERIFY(bar && ground);
  QCOMPARE(bar->parentWidget(), ground->parentWidget());
  // geometry().bottom() is y + height - 1, so equal values mean the bar's lower edge lies on the
  // background's lower edge.
  QCOMPARE(bar->geometry().bottom(), ground->geometry().bottom());
  // The bar must lie horizontally within the background, from its left x to its right edge
  // inclusive.
  QVERIFY(bar->x() >= ground->x() && bar->geometry().right() <= ground->geometry().right());
  QCOMPARE(bar->brushColor(), colour);
  // An invalid pen colour is how TShape is expected to report that a bar has no outline.
  QVERIFY2(!bar->penColor().isValid(), "bars have no outline");
}

// The error-map chart has "Position" and "Correction" axis labels, with no top axis, no right-hand
// grid and no legend. Its series is a green coloured line. The debug chart carries the
// lblKodaNaGrafu label as a direct child at 11 points, with a fixed y range of -128 to 128.
void TestPages7To13::chartsAreSetUpForTheirSeries() {
  const auto *errorMap = form->findChild<QCustomPlot *>("ChartErrMap");
  QVERIFY(errorMap);
  QCOMPARE(errorMap->xAxis->label(), QString("Position"));
  QCOMPARE(errorMap->yAxis->label(), QString("Correction"));
  QVERIFY(!errorMap->xAxis2->visible());
  QVERIFY(!errorMap->yAxis2->grid()->visible());
  QVERIFY(!errorMap->legend->visible());
  QVERIFY(form->SeriesErrMapZelen != nullptr);
  QCOMPARE(form->SeriesErrMapZelen->color(), QColor(0x00, 0xC1, 0x61));
  QCOMPARE(form->SeriesErrMapZelen->style(), TChartSeries::Style::ColoredLine);

  const auto *debug = form->findChild<QCustomPlot *>("ChartDebug");
  QVERIFY(debug);
  const auto *code = form->findChild<TLabel *>("lblKodaNaGrafu");
  QVERIFY(code);
  QCOMPARE(code->parentWidget(), debug);
  QCOMPARE(code->font().pointSize(), 11);
  QCOMPARE(debug->yAxis->range(), QCPRange(-128, 128));
}

void TestPages7To13::logCommsSwitchesTheLogBothWays() {
  // The check box acts on every change of its state, also one made by code.
  auto *logComms = form->findChild<QCheckBox *>("cbLogComms");
  QVERIFY(logComms);
  logComms->setChecked(true);
  // LogCommsEnabled follows setChecked from code as well as clicks, so the handler is tied to the
  // state change. The test ends with the box unchecked and logging off.
  QVERIFY(LogCommsEnabled);
  logComms->setChecked(false);
  QVERIFY(!LogCommsEnabled);
}

// Controls that a shortcut reveals later are laid out while hidden; each must still
// get a row of its own, or they overlap once shown.
void TestPages7To13::rowsOfHiddenControlsStaySeparate() {
  // This builds its own small box instead of using the shared form, so the check depends only on
  // PageParts::addRow.
  QWidget box;
  auto *grid = new QGridLayout(&box);
  // The labels are declared after the box, so they are destroyed first and remove themselves from
  // it. The box therefore never deletes objects that live on the stack.
  QLabel first("first", &box), second("second", &box), firstField(&box), secondField(&box);
  // All four widgets are hidden before they are added, like controls that a shortcut reveals
  // later.
  for (QWidget *widget : {&first, &second, &firstField, &secondField}) widget->setVisible(false);
  PageParts::addRow(grid, &first, &firstField);
  PageParts::addRow(grid, &second, &secondField);
  const auto rowOf = [grid](QWidget *widget) {
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
    return row;
  };
  // The first pair must take row 0 and the second pair row 1. If the hidden second pair shared row
  // 0, the two would overlap once shown.
  QCOMPARE(rowOf(&first), 0);
  QCOMPARE(rowOf(&secondField), 1);
}

QTEST_MAIN(TestPages7To13)
#include "tst_pages_7_13.moc"
