// The main window shell: start-up state, the start-up switch, the controls of the
// header, the right-hand column and pages 0-6, the keyboard shortcuts, widths and
// the page switch.

#include "SimulatedWindow.h"
#include "link/Serial_driver.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/Version.h"
#include "window/Main.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The text a control shows as its caption, whatever its kind.
QString captionOf(const QObject *control) {
  // QLabel is tried first, then buttons, group boxes and line edits. Every other kind returns an
  // empty string, which is why panels, spin edits and tables expect an empty caption.
  if (auto *label = qobject_cast<const QLabel *>(control)) return label->text();
  if (auto *button = qobject_cast<const QAbstractButton *>(control)) return button->text();
  if (auto *group = qobject_cast<const QGroupBox *>(control)) return group->title();
  if (auto *edit = qobject_cast<const QLineEdit *>(control)) return edit->text();
  return {};
}

// These are indices in the page control, not positions among visible tabs, so index 9 means the
// calibration page however many tabs are hidden.
QList<int> visibleTabs(const TMainForm &window) {
  QList<int> tabs;
  for (int i = 0; i < window.Page->count(); ++i)
    if (window.Page->isTabVisible(i)) tabs << i;
  return tabs;
}

QWidget *pageAt(const TMainForm &window, int index) { return window.Page->widget(index); }

// What the user does to switch pages: a click on the page's tab.
void clickTab(TMainForm &window, int index) {
  // Clicking the tab, rather than calling setCurrentIndex, sends the switch through the tab bar
  // the way a user does.
  QTabBar *tabs = window.Page->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
}

using Tabs = QList<int>;
using Names = QStringList;

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT

 private:
  // The window under test is rebuilt in each test that needs it and destroyed in cleanup(), so its
  // timers and state never reach the next test.
  std::unique_ptr<TMainForm> window;
  // One untouched window for the tests that only look at the controls.
  std::unique_ptr<TMainForm> pristine;

  // Built on first use and kept until cleanupTestCase. The tests that use it only read controls,
  // so it stays as the constructor left it.
  TMainForm &pristineWindow() {
    if (!pristine) pristine = std::make_unique<TMainForm>();
    return *pristine;
  }

  // A window that does not search for the interface, so nothing runs behind a test's
  // back; tabs 3-13 hidden, as after a connection.
  void makeConnectedLookingWindow() {
    window = std::make_unique<TMainForm>();
    // Stopping initTimer keeps the form from searching for an interface. Hiding every tab from
    // index 3 on leaves tabs 0, 1 and 2.
    window->initTimer->stop();
    for (int i = 3; i < window->Page->count(); ++i) window->SetPageVisible(pageAt(*window, i), false);
  }

 private slots:
  void init() {
    // Globals that the form reads on construction, on shortcuts and on page switches are reset
    // before each test, so no test sees the previous test's encoder.
    IsolateFromRealPorts();
    EncoderSignature = TEncoderSignature{};
    EdsDataLength = 0;
    UserBankStart = UserBankEnd = NoBank;
    MultiturnBits = SingleturnBits = 0;
  }
  void cleanup() { window.reset(); }
  void cleanupTestCase() { pristine.reset(); }

  void startUpState() {
    // The value is set to 400 before construction, and the check below expects 500. This proves
    // the constructor sets the reply time-out itself.
    ReplyTimeoutMs = 400;
    window = std::make_unique<TMainForm>();
    TMainForm &w = *window;

    QCOMPARE(w.windowTitle(), QStringLiteral("Lumivatra for U380-4K (%1)").arg(QLatin1String(kFileVersion)));
    QCOMPARE(ReplyTimeoutMs, 500u);
    QCOMPARE(InterfacePort, InvalidPortHandle);

    // Collapsed to the header, compact width, and fixed so.
    QCOMPARE(w.height(), w.pnl1Top->height() + w.pnl2Mid->height() + 15);
    QCOMPARE(w.width(), w.Page->x() + w.Page->width() + 14);
    // Equal minimum and maximum sizes, with no maximize button, mean the user cannot resize the
    // window. Only the code changes its size.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // The design size holds the whole page control and the right-hand column.
    // The pages begin below the position strip.
    QCOMPARE(w.DesignHeight, w.pnl1->geometry().bottom() + 1 + w.Page->height() + 8);
    // Full width reaches 8 past the memo's right edge. The memo and the production panel start at
    // or beyond the compact width, outside the window until it is widened.
    QCOMPARE(w.DesignWidth, w.Memo1->geometry().right() + 1 + 8);
    QVERIFY(w.Memo1->x() >= w.width() && w.pnlProizvodnja->x() >= w.width());
    QCOMPARE(w.Page->size(), QSize(780, 560));

    // Discovery runs from the start every 250 ms. The 50 ms loop waits for a connection, and
    // timerOnOff is idle at 100 ms.
    QVERIFY(w.initTimer->isActive());
    QCOMPARE(w.initTimer->interval(), 250);
    QVERIFY(!w.LoopTimer->isActive());
    QCOMPARE(w.LoopTimer->interval(), 50);
    QVERIFY(!w.timerOnOff->isActive());
    QCOMPARE(w.timerOnOff->interval(), 100);

    // Before any encoder, all 14 pages are visible. The captions pin each page's index, which
    // other tests rely on: 8 is the error map, 9 calibration, 13 the test page.
    QCOMPARE(visibleTabs(w).size(), 14);
    const QStringList captions{"Interface Settings",
                               "Encoder Position",
                               "Direct registers",
                               "EDS",
                               "User mem",
                               "BiSS Banks",
                               "NivUX Status",
                               "NivUX Config",
                               "Error Map",
                               "Calibration",
                               "Debug",
                               "Dravo Config",
                               "Dravo Status",
                               "Test"};
    for (int i = 0; i < captions.size(); ++i) QCOMPARE(w.Page->tabText(i), captions[i]);
    QCOMPARE(w.Page->widget(13), w.tabTest);

    QVERIFY(w.pnlProizvodnja->isHidden());
    QVERIFY(w.Memo1->isHidden());
    QVERIFY(w.Memo1->isReadOnly());
    // Item 1 is power off and item 0 is on, as the Ctrl+1 and Ctrl+2 tests below show.
    QCOMPARE(w.rgEncoderPower->itemIndex(), 1);
    QCOMPARE(w.edSerijskaVpis->maxLength(), 6);
    // The bank grid has 64 rows and 3 columns, and even the last cell already exists, so code can
    // write into any cell without creating it.
    QCOMPARE(w.stgrBank->rowCount(), 64);
    QCOMPARE(w.stgrBank->columnCount(), 3);
    QVERIFY(w.stgrBank->item(63, 2) != nullptr);
    QVERIFY(w.cbUserMemWriteVerify->isChecked());
    QVERIFY(!w.btnNivUXClearPersistentStatus->isEnabled());
    QCOMPARE(w.OpenDialogTxt->nameFilters(), QStringList{"Comma separated (*.csv)"});
    QCOMPARE(w.SaveDialogTxt->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(w.SaveDialogSlika->nameFilters(),
             (QStringList{"PNG (*.png)", "BMP (*.bmp)", "WMF (*.wmf)", "EMF (*.emf)"}));
  }

  // The switch counts only as the first parameter, in any case.
  void productionSwitch_data() {
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("shown");
    // The first parameter must equal the switch word in any letter case. It fails if it comes
    // second or if the word is longer.
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("lower case") << QStringList{"/proizvodnja"} << true;
    QTest::newRow("mixed case") << QStringList{"/ProizVodnja"} << true;
    QTest::newRow("first of two") << QStringList{"/PROIZVODNJA", "/other"} << true;
    QTest::newRow("second") << QStringList{"/other", "/PROIZVODNJA"} << false;
    QTest::newRow("longer word") << QStringList{"/PROIZVODNJAX"} << false;
  }
  void productionSwitch() {
    QFETCH(QStringList, parameters);
    QFETCH(bool, shown);
    // The parameters reach the form through its constructor, as they would from the command line.
    window = std::make_unique<TMainForm>(parameters);
    QCOMPARE(!window->pnlProizvodnja->isHidden(), shown);
    // A shown production panel makes the window start at full width. Otherwise it starts at
    // compact width.
    QCOMPARE(window->width(), shown ? window->DesignWidth : window->Page->x() + window->Page->width() + 14);
  }

  // Other code and tests find the controls by name.
  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    // row() adds one data row. An empty hint means the tooltip is not checked, and an empty inside
    // means no container is checked.
    const auto row = [](const char *name, const char *inside, const QString &caption,
                        const QString &hint = {}) {
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(inside) << caption << hint;
    };
    // Header, position strip, right-hand column.
    row("gInterfaceInfo", "pnl1Top", "Interface info");
    row("lblComPort", "gInterfaceInfo", "Com Port");
    row("lblInterfaceVer", "gInterfaceInfo", "Interface Version");
    row("lblStatus", "gInterfaceInfo", QString(55, ' '));
    row("pnlComm", "pnl1Top", "");
    row("Image1", "pnl1Top", "", "Double click to visit https://www.lumivatra.example");
    row("pnl1", "", "", "Press Ctrl+A for data logging options");
    row("lblPosUnit", "pnl1", "Position in units");
    row("pnlEncWarn", "pnl1", "warning");
    row("pnlEncErr", "pnl1", "error");
    row("edSerijskaVpis", "pnlProizvodnja", "");
    row("Label4", "pnlProizvodnja", "Serijska številka");
    row("btnVpisSerijske", "pnlProizvodnja", "Vpiši serijsko");
    // This label and the lblRX reply labels carry their own object name as their design-time
    // caption.
    row("lblSerijskaRezultat", "pnlProizvodnja", "lblSerijskaRezultat");
    // Page 0.
    row("rgEncoderPower", "TabSettings", " Set Encoder Power ", "Shortcuts: Ctrl+1 (on); Ctrl+2 (off)");
    row("lblEncoderPowerResult", "TabSettings", "(Result)");
    row("gReadoutData", "TabSettings", " Readout data ");
    // Each reply label sits inside gReadoutData with its own name as its caption, until a readout
    // replaces it.
    for (const char *reply :
         {"lblRXv", "lblRX4", "lblRXm", "lblRXe", "lblRXt", "lblRXs", "lblRXr", "lblRXb", "lblRXi"})
      row(reply, "gReadoutData", reply);
    row("gDataLengthSet", "TabSettings", " Set Data Length ");
    row("Label1", "gDataLengthSet", "bits");
    row("lblDataLengthResult", "gDataLengthSet", "(Result)");
    row("gFrequencySet", "TabSettings", " Set Frequency ");
    row("Label2", "gFrequencySet", "units");
    row("lblFrequencyResult", "gFrequencySet", "(Result)");
    // Page 1.
    row("Panel1", "TabPosition", "", "Data received from the encoder over BiSS interface");
    row("lblPosRX", "Panel1", "RX");
    row("Panel2", "TabPosition", "", "Encoder Multiturn position");
    row("lblPosMT", "Panel2", "Position MT");
    row("Panel3", "TabPosition", "", "Encoder Singleturn position");
    row("lblPosST", "Panel3", "Position ST");
    row("cbLogErrorsPos", "TabPosition", "Log Errors");
    row("edUnit", "TabPosition", "deg", "Units");
    row("seDenominator", "TabPosition", "", "Denominator");
    row("seNominator", "TabPosition", "", "Nominator");
    row("pnlCRCerror", "TabPosition", "CRC error");
    row("lblRxBin", "TabPosition", "lblRxBin");
    row("lblEDSreportDataLen", "TabPosition", "EDS reported DataLen");
    row("Label23", "TabPosition", "Multiturn");
    row("Label24", "TabPosition", "Singleturn");
    row("Label25", "TabPosition", "Status");
    row("lbl1", "TabPosition", "Encoder resolution");
    // Page 2.
    row("btnReadDirect", "TabRegDirect", "Read");
    // Panels and edits on the direct register page have no caption of their own.
    for (const char *panel :
         {"pnl0x40", "pnl0x41", "pnl0x42", "pnl0x43", "pnl0x44", "pnl0x78", "pnl0x7E", "pnlKvtIdent",
          "pnlKvtSerial", "pnlEncoderFWrev", "pnlKvtExtSerial", "ed0x48", "ed0x49"})
      row(panel, "TabRegDirect", "");
    row("btn0x48wr", "TabRegDirect", "Write");
    row("btn0x49wr", "TabRegDirect", "Write");
    row("lbl0x42", "TabRegDirect", "?");
    row("lbl0x43", "TabRegDirect", "?");
    row("lblManufIDTxt", "TabRegDirect", "?");
    row("Label3", "TabRegDirect", "0x40 Bank Select");
    row("Label5", "TabRegDirect", "0x41 EDS Bank");
    row("Label6", "TabRegDirect", "0x42 Profile ID");
    row("Label26", "TabRegDirect", "0x43 SCD length");
    row("Label7", "TabRegDirect", "0x44 Serial Number");
    row("Label8", "TabRegDirect", "0x48 Key");
    row("Label9", "TabRegDirect", "0x49 Command");
    row("Label11", "TabRegDirect", "0x78 Device ID");
    row("Label12", "TabRegDirect", "0x7E Manufacturer ID");
    row("lblKvtSerial", "TabRegDirect", "KVT Serial number");
    row("lblKvtIdent", "TabRegDirect", "KVT Part number");
    row("lblEncoderFWrevision", "TabRegDirect", "Encoder firmware revision");
    row("lblEncoderExtSerial", "TabRegDirect", "Extended serial number");
    // Page 3.
    row("btnReadEDS", "TabEDS", "Read");
    row("gbEDS1", "TabEDS", " Common part ");
    row("lblEDS1", "gbEDS1", "...");
    row("lblEDS1checksum", "gbEDS1", "...");
    row("gbEDS2", "TabEDS", " BiSS Profile ");
    row("lblEDS2", "gbEDS2", "...");
    row("lblEDS2checksum", "gbEDS2", "...");
    // Page 4.
    row("lblUserMemPageLimits", "TabUserMem", "lblUserMemPageLimits");
    row("GroupBox1", "TabUserMem", " Single parameter ");
    row("Label27", "GroupBox1", "Bank");
    row("btnUserMemRead", "GroupBox1", "Read");
    row("Label28", "GroupBox1", "Address");
    row("Label29", "GroupBox1", "Value");
    row("btnUserMemWrite", "GroupBox1", "Write");
    row("cbUserMemWriteVerify", "GroupBox1", "Verify");
    row("lblUserMemVerifyStatus", "GroupBox1", "...");
    row("GroupBox2", "TabUserMem", " Bulk read / write ");
    row("btnUserMemLoadFile", "GroupBox2", "Load File && Bulk Write");
    row("btnUserMemSaveFile", "GroupBox2", "Bulk Read && Save File");
    row("lblUserMemBulkStatus", "GroupBox2", "...");
    row("GroupBox3", "TabUserMem", " Test ");
    row("btnTestUserMem", "GroupBox3", "Test all user banks");
    row("pbTestUserMem", "GroupBox3", "");
    row("lblUserMemTestResult", "GroupBox3", "...");
    // Page 5.
    row("Label13", "TabRegBanks", "Bank Select");
    row("stgrBank", "TabRegBanks", "");
    row("btnBankRead", "TabRegBanks", "Read");
    row("btnSaveAllBanks", "TabRegBanks", "Save all banks");
    row("lblSaveAllBanks", "TabRegBanks", "...");
    // Page 6.
    for (const char *panel : {"pnlNivUXstatus", "pnlNivUXtemp", "pnlNivUXsignalLvl", "pnlNivUXvelocity"})
      row(panel, "TabNivUXStatus", "");
    row("Label14", "TabNivUXStatus", "Status bits");
    row("Label15", "TabNivUXStatus", "Temperature");
    row("Label21", "TabNivUXStatus", "Signal Level");
    row("Label45", "TabNivUXStatus", "Velocity");
    row("gbEncoderStatus", "TabNivUXStatus", " Encoder Status ");
    row("pnlClipADC", "gbEncoderStatus", "Ext Magn Field");
    row("pnlAmplitudaWarn", "gbEncoderStatus", "Signal Low");
    row("pnlNoOffsetTable", "gbEncoderStatus", "No Calibration");
    row("pnlInvalidPNcode", "gbEncoderStatus", "Wrong Reading");
    row("pnlAError", "gbEncoderStatus", "Error");
    row("pnlAWarning", "gbEncoderStatus", "Warning");
    row("pnlTemperaturaAsic", "gbEncoderStatus", "Temerature");
    row("pnlSyncErr", "gbEncoderStatus", "Sensor Err");
    row("pnlMultiturnErr", "gbEncoderStatus", "Multiturn Err");
    row("pnlSkokPozicije", "gbEncoderStatus", "Acc err/ Speed");
    row("pnlVref_out_of_range", "gbEncoderStatus", "Supply Err");
    row("pnlAsicReset", "gbEncoderStatus", "Sensor Init");
    row("pnlAmplitudaErr", "gbEncoderStatus", "Signal Lost");
    row("pnlAmplitudaHi", "gbEncoderStatus", "Signal High");
    row("chartAinstall", "TabNivUXStatus", "",
        "Air gap in µm over rotation angle.\r\nDouble-click to save chart to a file.");
    row("cbAinstallDraw", "TabNivUXStatus", "Draw ");
    row("btnAinstallClear", "TabNivUXStatus", "Clear");
    row("cbLogErrorsNivuxStatus", "TabNivUXStatus", "Log errors");
    row("cbNivUXShowPersistentStatus", "TabNivUXStatus", "Show Persistent Status");
    row("btnNivUXClearPersistentStatus", "TabNivUXStatus", "Clear status");
    row("btnACopyClipboard", "TabNivUXStatus", "Copy", "Copy Min, Max, Avg from the chart to Clipboard");
    row("lblNivUXSerial", "TabNivUXStatus", "...");
    row("lblNivUXairGap", "TabNivUXStatus", "...", "Double-click to set zero (on touch)");
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, inside);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    TMainForm &w = pristineWindow();
    // The search covers the whole window, so the name must be unique. A duplicate would make
    // findChild lookups elsewhere return either widget.
    const QList<QWidget *> found = w.findChildren<QWidget *>(name);
    QCOMPARE(found.size(), 1);
    QWidget *control = found.first();
    // captionOf decides which text counts: a label's text, a button's text, a group's title or an
    // edit's contents.
    QCOMPARE(captionOf(control), caption);
    if (!hint.isEmpty()) QCOMPARE(control->toolTip(), hint);
    if (!inside.isEmpty()) {
      auto *container = w.findChild<QWidget *>(inside);
      QVERIFY(container);
      // isAncestorOf accepts any depth, so a control inside a panel inside the container still
      // passes.
      QVERIFY2(container->isAncestorOf(control), qPrintable(name + " is not inside " + inside));
    }
  }

  void spinEdits_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("enabled");
    // The data length and status length spin edits start disabled. The rest are editable within
    // their ranges.
    QTest::newRow("seDataLength") << "seDataLength" << 1 << 8 << 8 << false;
    QTest::newRow("seFrequency") << "seFrequency" << 0 << 30 << 4 << true;
    QTest::newRow("sePosMTlen") << "sePosMTlen" << 0 << 24 << 1 << true;
    QTest::newRow("sePosSTlen") << "sePosSTlen" << 0 << 32 << 1 << true;
    QTest::newRow("sePosStatusLen") << "sePosStatusLen" << 0 << 6 << 2 << false;
    // The denominator cannot go below 1, so the resolution, nominator over denominator, never
    // divides by zero. The nominator may be negative.
    QTest::newRow("seDenominator") << "seDenominator" << 1 << 10000000 << 1 << true;
    QTest::newRow("seNominator") << "seNominator" << -10000000 << 10000000 << 360 << true;
    QTest::newRow("seUserMemBankSel") << "seUserMemBankSel" << 0 << 255 << 0 << true;
    QTest::newRow("seUserMemAddr") << "seUserMemAddr" << 0 << 63 << 0 << true;
    QTest::newRow("seUserMemValue") << "seUserMemValue" << 0 << 255 << 0 << true;
    QTest::newRow("seBankSelect") << "seBankSelect" << 0 << 255 << 0 << true;
  }
  void spinEdits() {
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(bool, enabled);
    auto *spin = pristineWindow().findChild<QSpinBox *>(name);
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->isEnabled(), enabled);
  }

  void colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("pnlComm") << "pnlComm" << Colors::CommDark;
    QTest::newRow("pnlEncWarn") << "pnlEncWarn" << Colors::Orange;
    QTest::newRow("pnlEncErr") << "pnlEncErr" << Colors::LightRed;
    QTest::newRow("pnlCRCerror") << "pnlCRCerror" << Colors::LightRed;
    QTest::newRow("lblStatus") << "lblStatus" << Colors::buttonFace();
    QTest::newRow("lblEDS1checksum") << "lblEDS1checksum" << Colors::buttonFace();
    QTest::newRow("pnlClipADC") << "pnlClipADC" << Colors::Silver;
    QTest::newRow("pnlAmplitudaHi") << "pnlAmplitudaHi" << Colors::Silver;
  }
  void colours() {
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    auto *label = pristineWindow().findChild<TLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->color(), colour);
    // The colour must show in the label's background, so the label has to fill that background.
    QVERIFY(label->autoFillBackground());
  }

  // Focusable controls follow the tab order of their tables; the right-hand column
  // comes after the pages.
  void tabOrder_data() {
    QTest::addColumn<QStringList>("order");
    QTest::newRow("position page") << Names{"sePosMTlen", "sePosSTlen",    "sePosStatusLen", "cbLogErrorsPos",
                                            "edUnit",     "seDenominator", "seNominator"};
    QTest::newRow("direct registers") << Names{"btnReadDirect", "ed0x48", "ed0x49", "btn0x48wr", "btn0x49wr"};
    QTest::newRow("user memory") << Names{"seUserMemBankSel",   "btnUserMemRead",     "seUserMemAddr",
                                          "seUserMemValue",     "btnUserMemWrite",    "cbUserMemWriteVerify",
                                          "btnUserMemLoadFile", "btnUserMemSaveFile", "btnTestUserMem"};
    QTest::newRow("NivUX status") << Names{"cbAinstallDraw",
                                           "btnAinstallClear",
                                           "cbLogErrorsNivuxStatus",
                                           "cbNivUXShowPersistentStatus",
                                           "btnNivUXClearPersistentStatus",
                                           "btnACopyClipboard"};
    // This row spans pages and the right-hand column, which proves the column comes after the last
    // page in the chain.
    QTest::newRow("pages, then the right-hand column")
        << Names{"seFrequency",       "sePosMTlen", "btnReadDirect",  "btnReadEDS",      "btnBankRead",
                 "btnACopyClipboard", "cbLogComms", "edSerijskaVpis", "btnVpisSerijske", "Memo1"};
  }
  void tabOrder() {
    QFETCH(QStringList, order);
    TMainForm &window = pristineWindow();
    QStringList chain;
    // The walk follows the focus chain from the window until it comes back to the window, covering
    // every widget once.
    for (QWidget *w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
      if (order.contains(w->objectName()) && !chain.contains(w->objectName())) chain << w->objectName();
    QCOMPARE(chain, order);
  }

  void ctrl1PowersOnAndStartsTheLoop() {
    makeConnectedLookingWindow();
    // The release goes to a child edit. The shortcut acts on key release and must reach the window
    // from whichever control has the key.
    QTest::keyRelease(window->edUnit, Qt::Key_1, Qt::ControlModifier);
    // Item 0 is power on, and the loop starts with it.
    QCOMPARE(window->rgEncoderPower->itemIndex(), 0);
    QVERIFY(window->LoopTimer->isActive());
  }

  void ctrl2OrCtrl0StopsTheLoopAndPowersOff_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Ctrl+2") << int(Qt::Key_2);
    QTest::newRow("Ctrl+0") << int(Qt::Key_0);
  }
  void ctrl2OrCtrl0StopsTheLoopAndPowersOff() {
    QFETCH(int, key);
    makeConnectedLookingWindow();
    // Power on and a running loop first, so that both changes caused by the key are visible.
    window->rgEncoderPower->setItemIndex(0);
    window->LoopTimer->start();
    QTest::keyRelease(window->seFrequency, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!window->LoopTimer->isActive());
    QCOMPARE(window->rgEncoderPower->itemIndex(), 1);
  }

  // A shortcut needs its exact modifiers, and digits of the keypad are not digits.
  void otherModifiersDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // The keypad modifier marks keypad digits, so Ctrl with keypad 1, 2 or 0 must not count as the
    // shortcut.
    QTest::newRow("keypad Ctrl+1") << int(Qt::Key_1) << (ctrl | keypad);
    QTest::newRow("keypad Ctrl+2") << int(Qt::Key_2) << (ctrl | keypad);
    QTest::newRow("keypad Ctrl+0") << int(Qt::Key_0) << (ctrl | keypad);
    QTest::newRow("1 alone") << int(Qt::Key_1) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << (ctrl | alt);
    QTest::newRow("Ctrl+Shift+2") << int(Qt::Key_2) << (ctrl | shift);
    QTest::newRow("A alone") << int(Qt::Key_A) << Qt::KeyboardModifiers();
    QTest::newRow("Ctrl+Alt+A") << int(Qt::Key_A) << (ctrl | alt);
    QTest::newRow("Ctrl+Shift+Alt+A") << int(Qt::Key_A) << (ctrl | shift | alt);
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << ctrl;
    QTest::newRow("Ctrl+Shift+Alt+P") << int(Qt::Key_P) << (ctrl | shift | alt);
    QTest::newRow("Alt+D") << int(Qt::Key_D) << alt;
    QTest::newRow("Ctrl+Shift+Alt+D") << int(Qt::Key_D) << (ctrl | shift | alt);
  }
  void otherModifiersDoNothing() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    makeConnectedLookingWindow();
    // The calibration tab is made visible so that a misread Shift+Alt+D would show the debug
    // unlock button and fail the check below.
    window->SetPageVisible(window->tabCalibration, true);
    window->LoopTimer->start();
    // The width is recorded so that a misread Ctrl+Shift+P, which changes it, would be caught.
    const int width = window->width();

    QTest::keyRelease(window->edUnit, Qt::Key(key), modifiers);

    // Each check is the trace of one shortcut: power and loop (Ctrl+1, 2 and 0), the revealed tabs
    // and write protect (Ctrl+A), width and production panel (Ctrl+Shift+P), and the debug unlock
    // button (Shift+Alt+D).
    QCOMPARE(window->rgEncoderPower->itemIndex(), 1);
    QVERIFY(window->LoopTimer->isActive());
    // Tabs 0, 1 and 2 come from makeConnectedLookingWindow and 9 is the calibration tab shown
    // above. No other tab appeared.
    QCOMPARE(visibleTabs(*window), (Tabs{0, 1, 2, 9}));
    QVERIFY(window->edAC_WriteProtect->isReadOnly());
    QCOMPARE(window->width(), width);
    QVERIFY(window->pnlProizvodnja->isHidden());
    QVERIFY(window->btnNivUXDebugUnlock->isHidden());
  }

  void ctrlAShowsTheLoggingTabs_data() {
    QTest::addColumn<QString>("partNumber");
    QTest::addColumn<Tabs>("tabs");
    // Ctrl+A always adds tabs 4, 5 and 13. Tab 8, the error map, joins only when the part number
    // begins with QD or QF. An empty part number or "XQD" does not add it.
    QTest::newRow("no encoder yet") << "" << Tabs{0, 1, 2, 4, 5, 13};
    QTest::newRow("QD part") << "QD115A" << Tabs{0, 1, 2, 4, 5, 8, 13};
    QTest::newRow("QF part") << "QF64" << Tabs{0, 1, 2, 4, 5, 8, 13};
    QTest::newRow("other part") << "ZT5" << Tabs{0, 1, 2, 4, 5, 13};
    QTest::newRow("QD not at the start") << "XQD" << Tabs{0, 1, 2, 4, 5, 13};
  }
  void ctrlAShowsTheLoggingTabs() {
    QFETCH(QString, partNumber);
    QFETCH(Tabs, tabs);
    makeConnectedLookingWindow();
    // The part number is read from the global signature when the key is released, so it is set
    // just before.
    EncoderSignature.KVT_PartNumber = partNumber;
    QTest::keyRelease(window.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(visibleTabs(*window), tabs);
    // Ctrl+A also makes two register edits writable. The power cycle group stays hidden, because
    // only Ctrl+Shift+A shows it.
    QVERIFY(!window->edAC_WriteProtect->isReadOnly());
    QVERIFY(!window->edOC0_2E->isReadOnly());
    QVERIFY(window->GroupBoxPowerCycle->isHidden());
  }

  void ctrlShiftARevealsEverything() {
    makeConnectedLookingWindow();
    QTest::keyRelease(window->edUnit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl+Shift+A shows all 14 tabs and, as listed below, the power cycle and test controls that
    // Ctrl+A leaves hidden.
    QCOMPARE(visibleTabs(*window).size(), 14);
    for (QWidget *control : std::initializer_list<QWidget *>{
             window->GroupBoxPowerCycle, window->btnPositionNoise, window->cbTestSignalLevel,
             window->cbCiklirajIzklope, window->lblonoff, window->seSteviloIzklopov, window->lblonoffdelay,
             window->seIzklopDelayMin, window->seIzklopDelayMax})
      QVERIFY2(!control->isHidden(), qPrintable(control->objectName()));
    QVERIFY(!window->edAC_WriteProtect->isReadOnly());
    QVERIFY(!window->edOC0_2E->isReadOnly());
  }

  // Twice returns to the compact width; the production panel stays shown for the
  // next full width.
  void ctrlShiftPTogglesTheWidth() {
    makeConnectedLookingWindow();
    // The compact width is recorded so the second release can be checked against it.
    const int compact = window->width();
    QTest::keyRelease(window->edUnit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->width(), window->DesignWidth);
    QVERIFY(!window->pnlProizvodnja->isHidden());
    QTest::keyRelease(window->edUnit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->width(), compact);
    QVERIFY(!window->pnlProizvodnja->isHidden());
  }

  void shiftAltDNeedsTheCalibrationTab_data() {
    QTest::addColumn<bool>("calibrationVisible");
    QTest::newRow("Calibration tab shown") << true;
    QTest::newRow("Calibration tab hidden") << false;
  }
  void shiftAltDNeedsTheCalibrationTab() {
    QFETCH(bool, calibrationVisible);
    makeConnectedLookingWindow();
    // The same Shift+Alt+D shows the debug unlock button only while the calibration tab is
    // visible.
    window->SetPageVisible(window->tabCalibration, calibrationVisible);
    QTest::keyRelease(window->edUnit, Qt::Key_D, Qt::ShiftModifier | Qt::AltModifier);
    QCOMPARE(!window->btnNivUXDebugUnlock->isHidden(), calibrationVisible);
  }

  // Whether the receiver keeps the release or passes it to its parents, the shortcut
  // runs once per release: Ctrl+Shift+P run twice would undo itself.
  void oneReleaseActsOnce_data() {
    QTest::addColumn<QString>("receiver");
    QTest::newRow("line edit") << "edUnit";
    QTest::newRow("spin edit") << "seFrequency";
    QTest::newRow("button") << "btnReadDirect";
    QTest::newRow("label in a panel") << "lblPosUnit";
    QTest::newRow("log memo") << "Memo1";
    QTest::newRow("window") << "";
  }
  void oneReleaseActsOnce() {
    QFETCH(QString, receiver);
    makeConnectedLookingWindow();
    // An empty receiver name means the release goes straight to the window.
    QWidget *target = receiver.isEmpty() ? window.get() : window->findChild<QWidget *>(receiver);
    QVERIFY(target);
    // One release must widen the window exactly once. If the shortcut ran twice, the width would
    // be back at compact and the check would fail.
    QTest::keyRelease(target, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->width(), window->DesignWidth);
    // The next release, to the same receiver, acts again.
    QTest::keyRelease(target, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    // The second release narrows the window again, which proves that the first release left no
    // state that would swallow the next one.
    QCOMPARE(window->width(), window->Page->x() + window->Page->width() + 14);
  }

  void releaseInAnotherWindowIsIgnored() {
    makeConnectedLookingWindow();
    // A parentless edit is a separate top-level window, so its key release must not reach this
    // form's shortcuts.
    QLineEdit elsewhere;
    QTest::keyRelease(&elsewhere, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(window->pnlProizvodnja->isHidden());
  }

  void logMemo_data() {
    QTest::addColumn<bool>("fullWidth");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
  }
  void logMemo() {
    QFETCH(bool, fullWidth);
    makeConnectedLookingWindow();
    // The window is widened first, so the "off" row shows ShowLogMemo(false) actively returning to
    // compact width.
    window->SetFullWidth();
    window->Memo1->setPlainText("old line");
    window->ShowLogMemo(fullWidth);
    QCOMPARE(window->width(),
             fullWidth ? window->DesignWidth : window->Page->x() + window->Page->width() + 14);
    QVERIFY(!window->Memo1->isHidden());
    // In both rows the memo is shown and its old text is cleared.
    QVERIFY(window->Memo1->toPlainText().isEmpty());
  }

  void headerAndProductionHandlers() {
    makeConnectedLookingWindow();
    window->show();
    // The loop was off in this window. A single click on the header image starts it.
    QTest::mouseClick(window->Image1, Qt::LeftButton);
    QVERIFY(window->LoopTimer->isActive());
    window->lblSerijskaRezultat->setText("earlier result");
    // With no serial entered, the write button leaves the result label empty, wiping the earlier
    // text.
    QTest::mouseClick(window->btnVpisSerijske, Qt::LeftButton);
    QVERIFY(window->lblSerijskaRezultat->text().isEmpty());
  }

  void userPageSwitchFillsThePageInfo() {
    makeConnectedLookingWindow();
    window->show();
    // These globals are what the page info reads. UserBankEnd at NoBank appears in the text as
    // 65535.
    EdsDataLength = 21;
    EncoderSignature.SCD_DataLength = 30;
    MultiturnBits = 12;
    SingleturnBits = 18;
    UserBankStart = 4;
    UserBankEnd = NoBank;
    // A delay of 1 is set so the user's switch can be seen resetting it to 50.
    window->seFrekvencaBranja->setValue(1);

    clickTab(*window, 1);

    QCOMPARE(window->Page->currentIndex(), 1);
    // The position page info is built from the globals, one CRLF-separated line each for the EDS
    // length, the 0x43 length and the two bit counts.
    QCOMPARE(window->lblEDSreportDataLen->text(), QStringLiteral("Total data length\r\n"
                                                                 "written in EDS:  21\r\n"
                                                                 "written in 0x43: 30\r\n"
                                                                 "Multiturn:       12\r\n"
                                                                 "Singleturn:      18"));
    QCOMPARE(window->lblUserMemPageLimits->text(), QStringLiteral("First user bank: 4\r\n"
                                                                  "Last user bank:  65535"));
    QCOMPARE(window->seFrekvencaBranja->value(), 50);
    QVERIFY(window->LoopTimer->isActive());
  }

  void pageSwitchRestartsTheLoop_data() {
    QTest::addColumn<bool>("searching");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("delayAfter");
    // Only a delay of 1 is reset to 50. Any other delay is kept. While the discovery timer runs,
    // the loop stays off even though the delay is reset.
    QTest::newRow("connected, max update rate") << false << 1 << 50;
    QTest::newRow("connected, other delay kept") << false << 2 << 2;
    QTest::newRow("searching: the loop stays off") << true << 1 << 50;
  }
  void pageSwitchRestartsTheLoop() {
    QFETCH(bool, searching);
    QFETCH(int, delay);
    QFETCH(int, delayAfter);
    makeConnectedLookingWindow();
    // An active initTimer means the form is still searching, and in that state a page switch must
    // not start the loop.
    if (searching) window->initTimer->start();
    window->seFrekvencaBranja->setValue(delay);
    window->Page->setCurrentIndex(2);  // as the keyboard on the tab bar does
    QCOMPARE(window->seFrekvencaBranja->value(), delayAfter);
    QCOMPARE(window->LoopTimer->isActive(), !searching);
  }

  // Parts of the program select and hide pages; that is not the user's switch.
  void pagesChangedByCodeDoNotRunPageChange() {
    makeConnectedLookingWindow();
    window->seFrekvencaBranja->setValue(1);
    // SelectPage and SetPageVisible change pages without running the user's page switch handler.
    window->SelectPage(window->TabRegDirect);
    QVERIFY(window->IsPageShown(window->TabRegDirect));
    window->SetPageVisible(window->TabRegDirect, false);
    QVERIFY(!window->IsPageShown(window->TabRegDirect));
    window->SetPageVisible(window->TabRegDirect, true);
    // The page info label keeps its design-time caption, the delay stays 1 and the loop stays off.
    // This shows that none of the switch handler's work ran.
    QCOMPARE(window->lblEDSreportDataLen->text(), QStringLiteral("EDS reported DataLen"));
    QCOMPARE(window->seFrekvencaBranja->value(), 1);
    QVERIFY(!window->LoopTimer->isActive());
  }

  // Entering the debug page selects the sensor's debug bank, and then bank 0 when
  // the persistent status is shown; without an encoder it writes nothing.
  void debugPageSelectsItsBank_data() {
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("persistent");
    QTest::addColumn<QStringList>("writes");
    QTest::newRow("no encoder") << false << true << QStringList{};
    QTest::newRow("live status") << true << false << QStringList{"Ws223:064"};
    QTest::newRow("persistent status") << true << true << QStringList{"Ws223:064", "Ws000:064"};
  }
  void debugPageSelectsItsBank() {
    QFETCH(bool, connected);
    QFETCH(bool, persistent);
    QFETCH(QStringList, writes);
    TSimulatedWindow simulated("nivux");
    TMainForm &w = simulated.window;
    // The port is opened directly, without identification, so only EncoderConnected below decides
    // whether entering the page writes anything.
    InterfacePort = OpenPort(simulated.port());
    QVERIFY(InterfacePort != InvalidPortHandle);
    w.cbNivUXShowPersistentStatus->setChecked(persistent);
    w.EncoderConnected = connected;
    // The log is turned on and emptied just before the switch, so it holds only what entering the
    // page sent.
    LogCommsEnabled = true;
    CommLog.clear();

    // setCurrentWidget, like a click, runs the user's page switch handler for the debug page.
    w.Page->setCurrentWidget(w.TabNivUXDebug);

    LogCommsEnabled = false;
    QStringList bankWrites;
    // CommLog lines are CRLF-separated. Only writes that begin with "TX:Ws" and end with ":064"
    // are kept, without the "TX:" prefix, and in the order they were sent.
    for (const QString &line : CommLog.split(QStringLiteral("\r\n")))
      if (line.startsWith(QLatin1String("TX:Ws")) && line.endsWith(QLatin1String(":064")))
        bankWrites << line.mid(3);
    QCOMPARE(bankWrites, writes);
  }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
