#pragma once

// The one main window. It holds every control of the program; its member
// functions live in the folder of the subsystem they belong to, one file per page
// or concern (window/link/, window/monitor/, window/tools/, window/config/,
// window/diagnostics/, window/shell/).

#include "logic/config/ConfigRegisters.h"
#include "logic/config/SensorDebug.h"
#include "logic/link/LinkCounters.h"
#include "logic/tools/BankFiles.h"
#include "logic/tools/UserMemory.h"
#include "operations/diagnostics/PowerCycleOperations.h"
#include "operations/tools/BankOperations.h"
#include "operations/tools/IdentificationOperations.h"
#include "record/Recorder.h"
#include "window/shell/Widgets.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

enum class TPortProblem;
struct TPortProbe;
class QCheckBox;
class QComboBox;
class QCloseEvent;
class QCustomPlot;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTimer;
class TChartSeries;
class THistoryDialog;
struct TChangeReport;
class TRecordScope;
struct TConfiguration;
struct TErrorMapLayout;
struct TErrorMapRead;
struct TRestartSteps;
struct TSelfCalResults;
class TRecordingFile;
enum class TDebugBankOutcome;
enum class TRecordingMode;

class TMainForm : public QMainWindow {
  Q_OBJECT
  // Tests and benchmarks reach the private state through this one friend.
  friend struct TFormInternals;
  // Marks the window busy with a long operation (window/shell/OperationScope.h).
  friend class TOperationScope;

 public:
  // parameters: the command-line parameters after the program name, without the
  // options the program itself consumes (such as --simulate).
  explicit TMainForm(const QStringList &parameters = {}, QWidget *parent = nullptr);
  ~TMainForm() override;

  // Each subsystem has one block here (handlers, shared state, controls) and one in
  // the private section (its steps and the fields it keeps for itself). A handler or
  // field lives in the block of the subsystem whose folder defines it.

  // ==== Application shell (shell/) =================================================
  void FormCreate(const QStringList &parameters);
  void FormKeyUp(int key, Qt::KeyboardModifiers modifiers);
  void PageChange();
  void Image1Click();
  void btnVpisSerijskeClick();
  // The window's widths and heights, as sizes of its content; on a screen smaller than
  // the content the window takes what the screen offers and the content scrolls.
  void SetCompactWidth();     // right edge of Page + 14 pixels: the right column is out of sight
  void SetFullWidth();        // DesignWidth
  void SetCollapsedHeight();  // header + orange strip + 15 pixels
  void SetDesignHeight();     // DesignHeight: the whole window below the header shows
  // The log memo is brought into view in one way throughout: full width when on,
  // compact when off; in both cases Memo1 becomes visible and is emptied.
  void ShowLogMemo(bool fullWidth);
  // "Comm OK\r\n" + CommErrorText on light green.
  void ReportCommOk();
  // "Error\r\n" + CommErrorText on light red; EncoderConnected := false.
  void ReportCommError();
  // text on light red; EncoderConnected stays as it is.
  void ShowStatusError(const QString &text);
  // The text of lblStatus, its colour left as it is.
  void ShowStatusText(const QString &text);
  // The activity blink: flips the green byte of pnlComm's colour.
  void ToggleCommLight();
  // A progress text of a long operation: set at once, drawn at once at most every 100
  // ms (a step per line of a file would otherwise spend its time drawing).
  void ShowProgress(TLabel *label, const QString &text);
  void AddToMemo(const QString &line);
  // Page selection and tab visibility from code; neither runs PageChange, which
  // answers the user's own page switches only.
  void SelectPage(QWidget *page);
  void SetPageVisible(QWidget *page, bool visible);
  // Hides every page from "EDS" on: the pages that depend on the encoder.
  void HideEncoderPages();
  bool IsPageShown(const QWidget *page) const;
  // A family page before an encoder of another family says so, holds its controls
  // disabled and reads nothing (PageFamilyGate.cpp).
  bool PageServesEncoder(const QWidget *page) const;
  bool IsServedPageShown(const QWidget *page) const;
  void ShowPageFamilyNotices();
  // The charts' double-clicks save them as pictures (SaveChartImage).
  void chartAinstallDblClick();
  void ChartErrMapDblClick();
  void ChartDebugDblClick();
  // Asks for a file name with SaveDialogSlika and saves chart there as PNG, BMP, WMF or
  // EMF, by the name's extension or the file type chosen; the label under the chart
  // says where, or why not.
  void SaveChartImage(QCustomPlot *chart);
  // True while a long operation runs (TOperationScope): nothing else may start then.
  bool OperationRunning() const { return OperationActive; }
  static constexpr const char *WindowCaption = "Lumivatra for U380-4K";
  // The application's own title, carried by its message boxes; captions do not show it.
  static constexpr const char *ApplicationTitle = "U380-4K bidirectional BiSS interface";

  // State every page shares.
  int DesignHeight = 0;
  int DesignWidth = 0;
  bool EncoderConnected = false;

  QTimer *initTimer = nullptr;
  QTimer *LoopTimer = nullptr;
  QTimer *timerOnOff = nullptr;
  QFileDialog *OpenDialogTxt = nullptr;
  QFileDialog *SaveDialogTxt = nullptr;
  QFileDialog *SaveDialogSlika = nullptr;

  // Header, position strip, page control, right-hand column
  QFrame *pnl1Top = nullptr;
  QFrame *pnl2Mid = nullptr;
  QGroupBox *gInterfaceInfo = nullptr;
  TLabel *lblComPort = nullptr;
  TLabel *lblInterfaceVer = nullptr;
  TLabel *lblStatus = nullptr;
  TLabel *lblSearchHint = nullptr;    // shown while no interface answers
  TLabel *lblLinkCounters = nullptr;  // the link's counts, details in its tooltip
  TPanel *pnlComm = nullptr;
  TLabel *Image1 = nullptr;
  QFrame *pnl1 = nullptr;
  TLabel *lblPosUnit = nullptr;
  TPanel *pnlEncWarn = nullptr;
  TPanel *pnlEncErr = nullptr;
  QTabWidget *Page = nullptr;
  QFrame *pnlProizvodnja = nullptr;
  QLineEdit *edSerijskaVpis = nullptr;
  TLabel *Label4 = nullptr;
  QPushButton *btnVpisSerijske = nullptr;
  TLabel *lblSerijskaRezultat = nullptr;
  QPlainTextEdit *Memo1 = nullptr;
  // Under each chart: the file its page saved last (a chart image, the error map's
  // file), or why it was not saved.
  TLabel *lblAinstallFile = nullptr, *lblErrMapFile = nullptr, *lblDebugFile = nullptr;

  // The pages, in index order
  QWidget *TabSettings = nullptr;
  QWidget *TabPosition = nullptr;
  QWidget *TabRegDirect = nullptr;
  QWidget *TabEDS = nullptr;
  QWidget *TabUserMem = nullptr;
  QWidget *TabRegBanks = nullptr;
  QWidget *TabNivUXStatus = nullptr;
  QWidget *TabNivUXConfig = nullptr;
  QWidget *TabNivUXErrorMap = nullptr;
  QWidget *tabCalibration = nullptr;
  QWidget *TabNivUXDebug = nullptr;
  QWidget *tabDravoConfig = nullptr;
  QWidget *tabDravoStatus = nullptr;
  QWidget *tabTest = nullptr;

  // ==== Interface link (link/) =====================================================
  void initTimerTimer();
  void rgEncoderPowerClick();
  void seFrequencyChange();
  void seDataLengthChange();
  // Switches the supply through rgEncoderPower, so the page shows it; true when the
  // interface confirmed the command (a choice already made sends none and keeps the
  // last status).
  bool SwitchSupplyControl(bool on);
  // The user's choice among the interfaces that answered: the link moves to it.
  void cmbInterfacePortChange();
  // The link's counts in the header start again.
  void lblLinkCountersClick();
  // Extra candidate ports tried before the platform's ones (the built-in simulator).
  QStringList ExtraPorts;
  // The one port searched instead of the platform's (--port); empty: the platform's.
  QString OnlyPort;

  // Page 0, "Interface Settings"
  TRadioGroup *rgEncoderPower = nullptr;
  TLabel *lblEncoderPowerResult = nullptr;
  QGroupBox *gReadoutData = nullptr;
  TLabel *lblRXv = nullptr, *lblRX4 = nullptr, *lblRXm = nullptr, *lblRXe = nullptr, *lblRXt = nullptr,
         *lblRXs = nullptr, *lblRXr = nullptr, *lblRXb = nullptr, *lblRXi = nullptr;
  QGroupBox *gDataLengthSet = nullptr;
  QSpinBox *seDataLength = nullptr;
  TLabel *Label1 = nullptr;
  TLabel *lblDataLengthResult = nullptr;
  QGroupBox *gFrequencySet = nullptr;
  QSpinBox *seFrequency = nullptr;
  TLabel *Label2 = nullptr;
  TLabel *lblFrequencyResult = nullptr;
  QGroupBox *gInterfacePort = nullptr;
  QComboBox *cmbInterfacePort = nullptr;

  // ==== Live monitoring (monitor/) ==================================================
  void LoopTimerTimer();
  void sePosMTlenChange();
  void sePosSTlenChange();
  void seNominatorChange();
  void cbLogErrorsPosClick();
  void cbLogCommsClick();
  // Status steps of the main loop; false when a register read failed (the tick then
  // takes the error path).
  bool NivUXStatusStep();
  bool DravoStatusStep();
  void cbAinstallDrawClick();
  void btnAinstallClearClick();
  void btnACopyClipboardClick();
  void lblNivUXairGapDblClick();
  void cbNivUXShowPersistentStatusClick();
  void btnNivUXClearPersistentStatusClick();
  void cbLogErrorsNivuxStatusClick();
  // Measurement recording (page 13): the three loop modes start and end with their
  // boxes, the super-fast mode runs inside its box's click.
  void cbShranjujMeritveDebugClick();
  void cbShranjujMeritvePosClick();
  void cbShranjujMeritveDetailClick();
  void cbShranjujMeritvePosFASTClick();
  void seFrekvencaBranjaChange();
  // "Max update rate" here and "Max update" on the debug page.
  void btnDbgMaxUpdateClick();
  // Closing the window: an open recording is completed.
  void FormClose();

  // Page 1, "Encoder Position"
  QFrame *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
  TLabel *lblPosRX = nullptr, *lblPosMT = nullptr, *lblPosST = nullptr;
  QSpinBox *sePosMTlen = nullptr, *sePosSTlen = nullptr, *sePosStatusLen = nullptr;
  QCheckBox *cbLogErrorsPos = nullptr;
  QLineEdit *edUnit = nullptr;
  QSpinBox *seDenominator = nullptr, *seNominator = nullptr;
  TPanel *pnlCRCerror = nullptr;
  TLabel *lblRxBin = nullptr;
  TLabel *lblEDSreportDataLen = nullptr;
  TLabel *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr, *lbl1 = nullptr;

  // Page 6, "NivUX Status"
  TPanel *pnlNivUXstatus = nullptr, *pnlNivUXtemp = nullptr, *pnlNivUXsignalLvl = nullptr,
         *pnlNivUXvelocity = nullptr;
  TLabel *Label14 = nullptr, *Label15 = nullptr, *Label21 = nullptr, *Label45 = nullptr;
  QGroupBox *gbEncoderStatus = nullptr;
  TPanel *pnlClipADC = nullptr, *pnlAmplitudaWarn = nullptr, *pnlNoOffsetTable = nullptr,
         *pnlInvalidPNcode = nullptr, *pnlAError = nullptr, *pnlAWarning = nullptr,
         *pnlTemperaturaAsic = nullptr, *pnlSyncErr = nullptr, *pnlMultiturnErr = nullptr,
         *pnlSkokPozicije = nullptr, *pnlVref_out_of_range = nullptr, *pnlAsicReset = nullptr,
         *pnlAmplitudaErr = nullptr, *pnlAmplitudaHi = nullptr;
  QCustomPlot *chartAinstall = nullptr;
  TChartSeries *serSignal = nullptr, *serPointErrWarn = nullptr, *serAmplMax = nullptr,
               *serAmplWarning = nullptr, *serAmplError = nullptr;
  QCheckBox *cbAinstallDraw = nullptr;
  QPushButton *btnAinstallClear = nullptr;
  QCheckBox *cbLogErrorsNivuxStatus = nullptr, *cbNivUXShowPersistentStatus = nullptr;
  QPushButton *btnNivUXClearPersistentStatus = nullptr, *btnACopyClipboard = nullptr;
  TLabel *lblNivUXSerial = nullptr, *lblNivUXairGap = nullptr;

  // Page 12, "Dravo Status"
  TPanel *pnlDravoStatus = nullptr, *pnlDravoVelocity = nullptr, *pnlDravoTemp = nullptr,
         *pnlDravoSignalLvl = nullptr, *pnlDravoBBMstatus = nullptr;
  TLabel *Label33 = nullptr, *Label35 = nullptr, *Label34 = nullptr, *Label36 = nullptr, *Label37 = nullptr;
  QGroupBox *GroupBox5 = nullptr, *GroupBox6 = nullptr;
  TPanel *pnlOSignalLow = nullptr, *pnlOSafety = nullptr, *pnlOError = nullptr, *pnlOWarning = nullptr,
         *pnlOTemperature = nullptr, *pnlOmultiturn = nullptr, *pnlOSpeed = nullptr, *pnlOAngle = nullptr,
         *pnlOSignalHigh = nullptr;
  TPanel *pnlObbmBAT_ERR = nullptr, *pnlObbmPOS_ERR = nullptr, *pnlObbmCOMM_WNG = nullptr,
         *pnlObbmSPEED_ERR = nullptr, *pnlObbmBAT_WNG = nullptr, *pnlObbmCOMM_ERR = nullptr,
         *pnlObbmPOS_WNG = nullptr;
  TShape *shOBgSignal = nullptr, *shOSignalLevel = nullptr;
  TLabel *lblDravoSerial = nullptr, *lblDravoAirGap = nullptr;

  // Page 13, "Test": recording and the comms log here, the test tools under diagnostics
  QCheckBox *cbShranjujMeritveDebug = nullptr, *cbShranjujMeritvePos = nullptr,
            *cbShranjujMeritveDetail = nullptr, *cbShranjujMeritvePosFAST = nullptr, *cbLogComms = nullptr;
  QSpinBox *seCasShranjevanja = nullptr, *seFrekvencaBranja = nullptr;
  TLabel *lbl2 = nullptr, *lbl3 = nullptr, *lblShraniElapsedTimeMs = nullptr;
  QPlainTextEdit *mmShranjujIme = nullptr;
  QPushButton *btn2 = nullptr;

  // ==== Register and memory tools (tools/) ==========================================
  void btnReadDirectClick();
  void btn0x48wrClick();
  void btn0x49wrClick();
  void btnReadEDSClick();
  void btnBankReadClick();
  void btnSaveAllBanksClick();
  void btnUserMemReadClick();
  void btnUserMemWriteClick();
  void btnUserMemSaveFileClick();
  void btnUserMemLoadFileClick();
  void btnTestUserMemClick();

  // The encoder as its identification and data-sheet read found it.
  TConnectedEncoder Encoder;
  // What the Direct registers read derives from the part number, for every page.
  qint32 EncClockMhz = 72;
  qint32 EncDolzinaKode = 7;
  float PremerKodeRinga = 0.0f;
  float AirGapK = 0.0f;
  float AirGapN = 0.0f;
  QString TipMagnetaDravo;

  // Page 2, "Direct registers"
  QPushButton *btnReadDirect = nullptr;
  TPanel *pnl0x40 = nullptr, *pnl0x41 = nullptr, *pnl0x42 = nullptr, *pnl0x43 = nullptr, *pnl0x44 = nullptr;
  QLineEdit *ed0x48 = nullptr, *ed0x49 = nullptr;
  QPushButton *btn0x48wr = nullptr, *btn0x49wr = nullptr;
  TPanel *pnl0x78 = nullptr, *pnl0x7E = nullptr;
  TPanel *pnlKvtIdent = nullptr, *pnlKvtSerial = nullptr, *pnlEncoderFWrev = nullptr,
         *pnlKvtExtSerial = nullptr;
  TLabel *lbl0x42 = nullptr, *lbl0x43 = nullptr, *lblManufIDTxt = nullptr;
  TLabel *Label3 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label26 = nullptr, *Label7 = nullptr,
         *Label8 = nullptr, *Label9 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
  TLabel *lblKvtSerial = nullptr, *lblKvtIdent = nullptr, *lblEncoderFWrevision = nullptr,
         *lblEncoderExtSerial = nullptr;

  // Page 3, "EDS"
  QPushButton *btnReadEDS = nullptr;
  QGroupBox *gbEDS1 = nullptr, *gbEDS2 = nullptr;
  TLabel *lblEDS1 = nullptr, *lblEDS1checksum = nullptr, *lblEDS2 = nullptr, *lblEDS2checksum = nullptr;

  // Page 4, "User mem"
  TLabel *lblUserMemPageLimits = nullptr;
  QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
  QSpinBox *seUserMemBankSel = nullptr, *seUserMemAddr = nullptr, *seUserMemValue = nullptr;
  TLabel *Label27 = nullptr, *Label28 = nullptr, *Label29 = nullptr;
  QPushButton *btnUserMemRead = nullptr, *btnUserMemWrite = nullptr;
  QCheckBox *cbUserMemWriteVerify = nullptr;
  TLabel *lblUserMemVerifyStatus = nullptr;
  QPushButton *btnUserMemLoadFile = nullptr, *btnUserMemSaveFile = nullptr;
  TLabel *lblUserMemBulkStatus = nullptr;
  QPushButton *btnTestUserMem = nullptr;
  QProgressBar *pbTestUserMem = nullptr;
  TLabel *lblUserMemTestResult = nullptr;

  // Page 5, "BiSS Banks"
  QSpinBox *seBankSelect = nullptr;
  TLabel *Label13 = nullptr;
  QTableWidget *stgrBank = nullptr;
  QPushButton *btnBankRead = nullptr, *btnSaveAllBanks = nullptr;
  TLabel *lblSaveAllBanks = nullptr;
  TLabel *lblBankReadResult = nullptr;  // the last read's result, which no tick overwrites

  // ==== Configuration and calibration (config/) =====================================
  // Reads the configuration registers of the encoder's layout into pages 7 and 11 and
  // the self-calibration parameters of page 9, and reports in lblStatus. True when
  // every read succeeded; a family without a known layout is told "not supported"
  // on the NivUX page and nothing is sent. Has no waits, so other operations call it.
  bool ReadConfiguration();
  // Restarts the encoder through rgEncoderPower: off, 1200 ms, on, 200 ms; both
  // pauses block. Call it inside an operation's scope.
  void PowerCycleEncoder();
  // The buttons of page 7; those of page 11 share them, and the page shown decides
  // which layout they act on.
  void btnNivUXconfigReadClick();
  void btnNivUXconfigWriteClick();
  void btnAC_NewMultiturnClick();
  void btnNivuxSetZeroClick();
  void btnAC_ResetToFactoryClick();
  // Page 8: read and chart, save to a file, load a file, fill with zeros.
  void btnNivUXErrMapReadClick();
  void btnErrorMapSaveFileClick();
  void btnErroMapLoadFileClick();
  void btn1Click();
  // Page 9: the start and its wait, and the report on the clipboard.
  void btnAC_StartCalClick();
  void btnCopySelfCalResultsClick();
  // The main loop's calibration branch; false when the results could not be read (the
  // tick then takes the error path).
  bool CalibrationStatusStep();
  // Sensor debug view (page 10). The main loop runs the Read on every tick while the
  // page is shown or a Debug recording runs.
  void btnNivUXDebugReadClick();
  void btnNivUXDebugUnlockClick();
  void btnNivUXReadHardFaultClick();
  void btnDbgOvojnicaResetClick();
  void lblNivUXdbg_NaklonSenzorjaClick();
  // The spectrum's taper window for the present code length; every page switch runs it.
  void seDolzinaKodeChange();
  void ShowCodeSpectrum();

  // Page 7, "NivUX Config"
  QLineEdit *edAC_Offset = nullptr, *edAC_PosFiltVal = nullptr, *edAC_PosFiltSpeed = nullptr,
            *edAC_VelFiltVal = nullptr, *edAC_VelFiltSpeed = nullptr, *edAC_multiturn = nullptr,
            *edAC_WriteProtect = nullptr, *edAC_MTarc = nullptr;
  TLabel *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
         *Label22 = nullptr;
  QPushButton *btnNivUXconfigRead = nullptr, *btnNivUXconfigWrite = nullptr, *btnAC_NewMultiturn = nullptr,
              *btnAC_ResetToFactory = nullptr, *btnNivuxSetZero = nullptr;
  QGroupBox *grpNivuxZero = nullptr;
  TLabel *lblNivuxZeroStatus = nullptr, *lbl_edAC_2E = nullptr, *lblAC_WriteProtect = nullptr,
         *lbl_edAC_18 = nullptr, *lblAC_MTarc = nullptr, *lblCkecksumConfig = nullptr;

  // Page 8, "Error Map"
  QCustomPlot *ChartErrMap = nullptr;
  TChartSeries *SeriesErrMapZelen = nullptr;
  QPushButton *btnNivUXErrMapRead = nullptr, *btnErrorMapSaveFile = nullptr, *btnErroMapLoadFile = nullptr,
              *btn1 = nullptr;
  TLabel *lblErrMapChecksum = nullptr, *lblErrMapChecksum2 = nullptr;

  // Page 9, "Calibration"
  QLineEdit *edACAL_arc = nullptr, *edACAL_timeout = nullptr;
  TLabel *lbl_edACAL_arc = nullptr, *lbl_edACAL_timeout = nullptr;
  QPushButton *btnAC_StartCal = nullptr, *btnCopySelfCalResults = nullptr;
  QProgressBar *progBarCal = nullptr;
  QGroupBox *GroupBox4 = nullptr;
  TPanel *pnlAselfCalParamOutOfRange = nullptr, *pnlAselfCalFinished = nullptr,
         *pnlAselfCalOutOfRange = nullptr, *pnlAselfCalTimeout = nullptr, *pnlAselfCalSucessfull = nullptr,
         *pnlAselfCalNoCorrection = nullptr, *pnlASelfCalUserErrMap = nullptr,
         *pnlASelfCalEncoderError = nullptr, *pnlASelfCalNumericalErr = nullptr,
         *pnlASelfCalRadialDisp = nullptr, *pnlASelfCalWriteErr = nullptr;
  TLabel *lblAselfCalResult = nullptr;

  // Page 10, "Debug"
  QPushButton *btnNivUXDebugUnlock = nullptr, *btnNivUXDebugRead = nullptr, *btnDbgOvojnicaReset = nullptr,
              *btnDbgMaxUpdate = nullptr, *btnNivUXReadHardFault = nullptr;
  QCustomPlot *ChartDebug = nullptr;
  TLabel *lblKodaNaGrafu = nullptr, *lblNivUXdbg_cycle = nullptr, *lblSensorResetCounter = nullptr,
         *lblNivUXdbg_dekod = nullptr, *lblNivUXdbg_NaklonSenzorja = nullptr;
  TShape *shBgFFT = nullptr, *shLevo = nullptr, *shCenter = nullptr, *shDesno = nullptr;
  TChartSeries *SeriesNaklon1 = nullptr, *SeriesNaklon2 = nullptr, *seriesDekodiranje = nullptr,
               *seriesMIS = nullptr, *SeriesMISovojnicaMax = nullptr, *SeriesMISovojnicaMin = nullptr,
               *SeriesKomparacija = nullptr;

  // Page 11, "Dravo Config"
  QLineEdit *edOC0_00 = nullptr, *edOC_multiturn = nullptr, *edOC0_2E = nullptr;
  TLabel *Label30 = nullptr, *Label31 = nullptr, *Label42 = nullptr, *lblOC0_2E = nullptr,
         *lblDravoZeroStatus = nullptr;
  QPushButton *btnOC_NewMultiturn = nullptr, *btnOC_ResetToFactory = nullptr, *btnDravoConfigWrite = nullptr,
              *btnDravoConfigRead = nullptr, *btnDravoZero = nullptr;
  QGroupBox *grpDravoZero = nullptr;

  // ==== Test tools (diagnostics/) ====================================================
  void cbCiklirajIzklopeClick();
  void timerOnOffTimer();
  // The change handler of both delay bounds.
  void seIzklopDelayMinChange();
  void btnPositionNoiseClick();

  // Page 13, "Test": the power-cycling test and the position-noise statistics
  QGroupBox *GroupBoxPowerCycle = nullptr;
  QSpinBox *seSteviloIzklopov = nullptr, *seIzklopDelayMin = nullptr, *seIzklopDelayMax = nullptr;
  TLabel *lblonoff = nullptr, *lblonoffdelay = nullptr;
  QCheckBox *cbCiklirajIzklope = nullptr, *cbCiklirajStacionarno = nullptr, *cbTestSignalLevel = nullptr;
  QPushButton *btnPositionNoise = nullptr;

  // ==== Production record (record/) ==================================================
  // Where the record lives and whether every operation must be recorded (main.cpp
  // passes the start options; without them: LUMIVATRA_RECORD or the default file).
  // "/PROIZVODNJA" always requires the record.
  void UseRecord(const TRecordLocation &location, bool required);
  // An operation that writes to the encoder, or a test, starts its record before its
  // first write. nullopt: it must not start (production mode, the record cannot be
  // written; the user was told why). Otherwise its record, perhaps unrecorded after
  // the once-per-run warning; the encoder and the interface are the connected ones.
  std::optional<TOperationRecord> StartRecord(TRecordOperation operation, const QVariantMap &parameters = {});
  // Completes it with the outcome and the message the user saw; tells the user when the
  // record could not be completed.
  void CompleteRecord(TOperationRecord &record, TRecordOutcome outcome, const QString &message,
                      const QVariantMap &after = {});
  // The History view, from the production panel's button and Ctrl+Shift+H.
  void btnHistoryClick();

  QPushButton *btnHistory = nullptr;
  THistoryDialog *HistoryView = nullptr;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // ==== Application shell ===========================================================
  // Page builders: each creates its page's controls in tab order, lays them out and
  // connects their handlers.
  void CreateHeader();
  void CreateRightColumn();
  void CreateTabSettings();
  void CreateTabPosition();
  void CreateTabRegDirect();
  void CreateTabEDS();
  void CreateTabUserMem();
  void CreateTabRegBanks();
  void CreateTabNivUXStatus();
  void CreateTabNivUXConfig();
  void CreateTabNivUXErrorMap();
  void CreateTabCalibration();
  void CreateTabNivUXDebug();
  void CreateTabDravoConfig();
  void CreateTabDravoStatus();
  void CreateTabTest();
  // The window's content: the header, the orange strip and the position strip stay
  // in view; the pages scroll in PageScroller on a screen too small for them; the
  // right-hand column stays beside them. ContentSize is the content's design size in
  // the present width and height; the window takes it, or what the screen offers.
  QWidget *Client = nullptr;
  QScrollArea *PageScroller = nullptr;
  QWidget *PageCanvas = nullptr;
  QSize ContentSize;
  void SetClientSize(const QSize &size);
  void FitToScreen();
  // Places the regions in the window's present size.
  void ArrangeClient();
  // Each row of tabs beyond the first adds its height to the page control, so the pages
  // keep their design size; the window grows with it while it has its design height.
  void FitPagesToTabRows();
  int TabRowsExtraHeight = 0;
  // Connects the charts' double-clicks to the image export and prepares its dialog.
  void CreateChartExport();
  // Forgets the previous encoder and the per-encoder state of every page; the only
  // place such state is reset.
  void ResetEncoderState();
  // The steps of a page switch; the debug unlock keeps a "Max update rate" delay that a
  // page switch of the user's own resets.
  void RunPageSwitch(bool keepMaxUpdateRate);
  // The key release FormKeyUp last handled and the widget it reaches next while it
  // propagates to the parents, so one release runs the shortcuts once.
  const QEvent *KeyReleaseHandled = nullptr;
  const QWidget *KeyReleaseNextReceiver = nullptr;
  bool OperationActive = false;
  // The name part of the last chart image saved, offered again in the dialog's folder.
  QString ChartImageName;
  // When each progress label was last drawn (ShowProgress).
  QHash<const TLabel *, QElapsedTimer> ProgressDrawn;

  // ==== Interface link ==============================================================
  // Probes the candidate ports with "v"; true when the interface answered.
  bool FindInterface();
  QStringList PortsToSearch() const;
  void ShowSearchHint(const std::vector<TPortProbe> &probes);
  void ShowInterfaceChoice(const QStringList &interfaces);
  // The interface the user chose; searched first while it is there.
  QString PreferredPort;
  // The link's counts since the start or the user's reset; the main loop and discovery
  // count what they see.
  void CountFrame(const TEncoderPosition &frame);
  void CountTimeout();
  void CountReconnect();
  void ShowLinkCounters();
  TLinkCounters LinkCounts;
  bool InterfaceConnectedBefore = false;
  bool EncoderIdentifiedBefore = false;  // on this connection
  // The status of the last supply command (TransactOk when the interface answered).
  qint32 SupplyStatus = TransactOk;
  // Why each port was not the interface at the last search, as told on the terminal.
  QHash<QString, TPortProblem> PortProblemsTold;
  // The interface the last search found: its port and its answer to "v".
  TRecordedInterface ConnectedInterface;

  // ==== Live monitoring =============================================================
  // Main loop steps; lastReply collects the tick's own replies for the error text.
  bool ReadInterfaceStatus(QByteArray &lastReply);
  void CheckEncoder(QByteArray &lastReply);
  void ShowPositionTimeout();
  void ShowPositionFrame();
  void FinishLoopTick();
  void FailLoopTick(const QByteArray &lastReply);
  // The power-cycling test drives the loop through its own timer.
  void RestartLoopUnlessCycling();
  // Creates the air-gap chart's series (called while page 6 is built).
  void CreateAirGapSeries();
  // With the encoder supply off nothing shown is live: the readout greyed, "Supply
  // OFF", the frame lamps neutral, until a reading arrives again.
  void ShowReadoutStale();
  void SetReadoutLive(bool live);
  bool ReadoutLive = true;
  // Parts of the position readout that the super-fast recording shows too.
  void ShowEncoderDisconnected();
  // "ENCODER DISCONNECTED", or the busy text while a self-calibration may still run.
  QString SilentEncoderText() const;
  void ShowFrameIndicators();
  void ShowPositionInUnits();
  // Recording: the main loop's step (false: its "e" query failed and the tick takes
  // the error path), a loop mode's start or end, and the file of a new recording.
  bool RecordingStep(bool debugDataFresh);
  void LoopRecordingClick(QCheckBox *box, TRecordingMode mode);
  bool StartRecordingFile(TRecordingMode mode);
  void ShowSuperFastSample(double elapsedMs);
  // The loop-mode recording that runs (its box checked and its file open), if any.
  QCheckBox *LoopRecordingBox() const;
  // Ends a loop-mode recording before its time, saying why.
  void StopLoopRecordingEarly(QCheckBox *box, const QString &why);
  // A line in the running loop-mode recording that marks an event: the interface lost
  // (once per loss), another encoder.
  bool WriteRecordingMarker(QCheckBox *box, const QString &text);
  void MarkRecordingInterfaceLost();
  // A loop-mode recording ends when the encoder identified is not the one it records.
  void CheckRecordedEncoder();

  bool LoopTickRunning = false;  // ticks never nest: one asked for meanwhile waits
  qint32 WAR_DisconnectCounter = 0;
  qint32 TestMtOld = 0;
  qint32 TestStOld = 0;
  qint32 EncoderMTmaxCount = 2;
  qint32 EncoderSTmaxCount = 2;
  double EncoderResolution = 1.0;
  double EncoderPosition_cnt = 0.0;
  double EncoderPosition_unit = 0.0;
  quint32 CycleCounter = 0;
  quint16 Encoder_Status_delay = 0;
  qint32 EncoderSignalLevel = 0;
  float EncoderVelocity = 0.0f;
  double EncoderAirGap = 0.0;
  // The tick's position error text, for the recordings.
  QString PositionErrorOfTick;
  // The one recording file, and the millisecond tick a loop-mode recording started at.
  TRecordingFile *ShraniFajl = nullptr;
  quint32 ShraniStartTick = 0;
  // The encoder a loop-mode recording records, why it ended early (empty: it did not),
  // and whether the loss of the interface is marked in its file already.
  TConnectedEncoder RecordingEncoder;
  QString RecordingStopWhy;
  bool RecordingLossMarked = false;
  // Where recordings go; empty: the program's folder, or the documents folder when
  // that one is write-protected, decided at every start.
  QString RecordingDirectory;

  // ==== Register and memory tools ===================================================
  // Direct registers: the read, true when it succeeded, and the display of what it
  // found: the standard registers, the maker's encoder and the pages of its family.
  bool ReadDirectRegisters();
  bool ShowIdentity(TIdentityRead read);
  // The encoder identified last since the connection: one identified again keeps its
  // pages and what they hold.
  TConnectedEncoder LastIdentified;
  void ShowStandardRegisters();
  // newEncoder: another encoder than the one identified last, whose family's pages
  // replace the ones shown.
  void ShowMakersEncoder(bool newEncoder);
  void ShowFamilyPages();
  void CheckFirmware();
  bool FailDirectRead();
  void WriteRegisterFromEdit(const QLineEdit *edit, quint8 address);
  // The data sheet's display: the common part as soon as it arrives, then the profile
  // and the frame lengths it gives.
  TCommonPartArrived DataSheetCommonShown();
  void ShowDataSheet();
  // Saving a bank file: which file, its title and progress label, the first line of
  // its error message, and the operation that writes its data lines.
  struct TBankFileSave {
    TBankFileKind Kind;
    QString Title;
    TLabel *Progress;
    QString ErrorsHeading;
    std::function<TBankExport(QIODevice &file, const TBankPassStarting &bankStarting)> WriteLines;
  };
  void SaveBankFile(const TBankFileSave &save);
  // The user banks of the data sheet, taken once when an operation that writes them
  // starts; nullopt when the data sheet names none, and, after telling the user why,
  // when the range cannot be trusted with writes.
  std::optional<TUserBanks> WritableUserBanks();

  // ==== Configuration and calibration ===============================================
  // The layout the shown configuration page serves for this encoder: layout C on the
  // Dravo page, A or B on the NivUX page. When the page serves none, tells the user
  // that the operation is not supported for this encoder and gives nullopt.
  std::optional<TConfigLayout> ServedLayout(const QString &operation);
  bool ReadConfigurationInto(TConfiguration &config);
  void ShowConfiguration(TConfigLayout layout, const TConfiguration &config);
  void EmptyConfigurationEdits();
  // A new encoder starts with nothing to write: every edit and caption of pages 7
  // and 11 emptied.
  void ForgetConfiguration();
  // Refuses an encoder whose read shows it locked, and asks before values that lock
  // it; false when nothing may be written (the user has been told why).
  bool ConfirmConfigurationWrite(const TConfigValues &values);
  // The edits' values checked, confirmed, written, saved, the encoder restarted and
  // read back (WriteConfigurationTexts); true when it holds what was written. The user
  // has been told why when not.
  bool WriteConfiguration(TConfigLayout layout);
  bool PresetMultiturn(TConfigLayout layout, quint32 counter);
  // The message box of a change that did not end as it should (WriteFailureText);
  // unconfirmed: what may not have happened when the command's reply is missing.
  void ShowChangeFailure(const QString &operation, const TChangeReport &report,
                         const QString &unconfirmed = {});
  // The report of an operation that stopped before it sent anything (CommErrorText
  // says why).
  TChangeReport NothingSent(const QStringList &notWritten) const;
  // Whether the last configuration read of this encoder showed it locked.
  bool EncoderReadLocked() const;
  void WarnIfWriteProtected();
  // The write-protect value the last configuration read of this encoder found.
  std::optional<quint64> WriteProtectRead;
  // The fields the last configuration read of this encoder found (the record's values
  // before and after a change).
  TConfigValues LastConfigurationRead{};
  TRestartSteps RestartSteps();
  void ShowZeroStatus(const QString &text);
  void StopZeroPreset(const QString &reason);

  // Error map: the read that every tool of page 8 starts from charts the map and
  // reports its checksums; read gets the banks. True when every exchange succeeded;
  // checksumsOk then tells whether the stored checksums agree.
  bool ReadErrorMapToChart(TErrorMapRead &read, bool &checksumsOk);
  // The load and the zero map are offered after a successful read of an 8-bit map.
  void OfferErrorMapWrites(bool offered);
  std::optional<TErrorMapLayout> WritableErrorMapLayout(const QString &operation);
  // Writes and saves a byte per point (the load, the zero map), then reads the map back
  // and charts it. When the encoder holds the bytes, success is told (nothing when
  // empty: the chart and its checksums say it); a failure is told in a message naming
  // what was written and the state the encoder is left in. Completes the record.
  void WriteErrorMapBytes(const TErrorMapLayout &layout, const std::vector<qint8> &bytes,
                          const QString &operation, const QString &success, TRecordScope &record);
  void ShowErrorMapProgress(const QString &text);
  void ForgetErrorMap();

  // Self-calibration. SelfCalStarted: a start was sent to this encoder since the
  // connection, so a counter that moved on since then means a finished procedure.
  void ShowSelfCalStatus(quint8 counter, const std::optional<TSelfCalResults> &results);
  void GreySelfCalLamps();
  void ForgetSelfCalibration();
  quint32 SelfCalCounterStart = 0;
  bool SelfCalStarted = false;
  // A wait ended before the encoder answered again: until it does, its silence is
  // taken for a procedure still running, not for a lost encoder.
  bool SelfCalMayBeRunning = false;
  quint32 SelfCalStatus = 0;

  // Sensor debug view and what it keeps between reads.
  void CreateDebugSeries();
  bool DebugReadDue() const;
  // The main loop's debug branch; false when an exchange failed. fresh: the tick read
  // new debug data.
  bool DebugReadStep(bool &fresh);
  TDebugBankOutcome ReadDebugView();
  void ShowTilt();
  TDebugViewState DebugView;

  // ==== Test tools ==================================================================
  // Runs one main-loop tick for a test tool; true when it brought a position frame.
  bool ReadPositionByLoopTick();
  // The power-cycling test (PowerCycleOperations) as the timer drives it: its start
  // (false when the test could not start), the reading it asks for, the log line of a
  // power-up, the learnt direction shown in the fields below, and the end of a test
  // whose interface is gone.
  bool StartPowerCycling();
  TPowerUpReading PowerCycleReading();
  void LogPowerUp(const TPowerUpCheck &check);
  void ShowPowerCycleState();
  void StopPowerCyclingForLostInterface();
  void EndPowerCycling();
  std::optional<TPowerCycleTest> PowerCycling;
  // How the running test ended (Running: stopped by the user) and its record.
  TPowerCycleState PowerCycleEnd = TPowerCycleState::Running;
  std::optional<TOperationRecord> PowerCycleRecord;
  // The turning shaft's direction (+1 or -1), unknown until it has moved in this run.
  double CikliranjeSmer = 1.0;
  bool CikliranjeSmerInit = true;

  // ==== Production record ===========================================================
  // The recorder, made at its first use from the location and the modes known then.
  TRecorder &Recorder();
  std::unique_ptr<TRecorder> RecorderMade;
  std::optional<TRecordLocation> RecordPlace;
  bool RecordRequired = false;
  bool ProductionMode = false;  // "/PROIZVODNJA"
};
