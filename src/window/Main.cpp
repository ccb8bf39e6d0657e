#include "window/Main.h"

#include "link/Serial_driver.h"
#include "link/U380_BiSS_bidirectional.h"
#include "logic/Version.h"
#include "window/record/HistoryDialog.h"
#include "window/shell/Logo.h"
#include "window/shell/PageControl.h"
#include "window/shell/WindowGeometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

namespace {

// Page widgets in index order with their tab captions.
struct PageEntry {
  QWidget *TMainForm::*member;
  const char *name;
  const char *caption;
};
constexpr PageEntry kPages[] = {
    {&TMainForm::TabSettings, "TabSettings", "Interface Settings"},
    {&TMainForm::TabPosition, "TabPosition", "Encoder Position"},
    {&TMainForm::TabRegDirect, "TabRegDirect", "Direct registers"},
    {&TMainForm::TabEDS, "TabEDS", "EDS"},
    {&TMainForm::TabUserMem, "TabUserMem", "User mem"},
    {&TMainForm::TabRegBanks, "TabRegBanks", "BiSS Banks"},
    {&TMainForm::TabNivUXStatus, "TabNivUXStatus", "NivUX Status"},
    {&TMainForm::TabNivUXConfig, "TabNivUXConfig", "NivUX Config"},
    {&TMainForm::TabNivUXErrorMap, "TabNivUXErrorMap", "Error Map"},
    {&TMainForm::tabCalibration, "tabCalibration", "Calibration"},
    {&TMainForm::TabNivUXDebug, "TabNivUXDebug", "Debug"},
    {&TMainForm::tabDravoConfig, "tabDravoConfig", "Dravo Config"},
    {&TMainForm::tabDravoStatus, "tabDravoStatus", "Dravo Status"},
    {&TMainForm::tabTest, "tabTest", "Test"},
};

QTimer *createTimer(QTimer *&member, const char *name, int intervalMs, QObject *parent) {
  member = createNamed<QTimer>(name, parent);
  member->setInterval(intervalMs);
  return member;
}

QFileDialog *createFileDialog(QFileDialog *&member, const char *name, QWidget *parent,
                              QFileDialog::AcceptMode mode, const QStringList &filters) {
  member = createNamed<QFileDialog>(name, parent);
  member->setAcceptMode(mode);
  member->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  member->setNameFilters(filters);
  return member;
}

// The pages are filled after the right-hand column exists, so their controls joined
// the focus chain after it; the column's controls move behind the last of them.
void moveRightColumnBehindPages(QWidget *window, const QTabWidget *pages, const QList<QWidget *> &column) {
  QWidget *lastOfPages = nullptr;
  for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
    if (pages->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) lastOfPages = w;
  if (!lastOfPages) return;
  for (QWidget *w : column) {
    QWidget::setTabOrder(lastOfPages, w);
    lastOfPages = w;
  }
}

}  // namespace

TMainForm::TMainForm(const QStringList &parameters, QWidget *parent) : QMainWindow(parent) {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle(WindowCaption);
  setWindowIcon(LumivatraIcon());
  setFont(QFont(QStringLiteral("Tahoma"), 8));

  // The pages keep their design size; their scroll area scrolls them only on a screen
  // too small for them, under the strips, which stay in view.
  Client = new QWidget;
  setCentralWidget(Client);
  PageScroller = new QScrollArea(Client);
  PageScroller->setFrameShape(QFrame::NoFrame);
  PageScroller->setFocusPolicy(Qt::NoFocus);
  PageCanvas = new QWidget;
  PageCanvas->setFixedSize(WindowGeometry::Margin + WindowGeometry::PageWidth,
                           WindowGeometry::PageHeight + WindowGeometry::Margin);
  PageScroller->setWidget(PageCanvas);

  Page = createNamed<TPageControl>("Page", PageCanvas);
  Page->setGeometry(WindowGeometry::Margin, 0, WindowGeometry::PageWidth, WindowGeometry::PageHeight);
  for (const PageEntry &entry : kPages) {
    QWidget *&page = this->*entry.member;
    page = createNamed<QWidget>(entry.name);
    Page->addTab(page, QString::fromLatin1(entry.caption));
  }

  CreateHeader();
  CreateRightColumn();

  createTimer(initTimer, "initTimer", 250, this);
  createTimer(LoopTimer, "LoopTimer", 50, this);
  createTimer(timerOnOff, "timerOnOff", 100, this);
  connect(initTimer, &QTimer::timeout, this, &TMainForm::initTimerTimer);
  connect(LoopTimer, &QTimer::timeout, this, &TMainForm::LoopTimerTimer);
  connect(timerOnOff, &QTimer::timeout, this, &TMainForm::timerOnOffTimer);

  const QStringList csv{QStringLiteral("Comma separated (*.csv)")};
  createFileDialog(OpenDialogTxt, "OpenDialogTxt", this, QFileDialog::AcceptOpen, csv);
  createFileDialog(SaveDialogTxt, "SaveDialogTxt", this, QFileDialog::AcceptSave, csv);
  // A name typed without a suffix gets ".csv" before the dialog checks for an existing
  // file, so its overwrite question covers the file that is written.
  SaveDialogTxt->setDefaultSuffix(QStringLiteral("csv"));
  createFileDialog(SaveDialogSlika, "SaveDialogSlika", this, QFileDialog::AcceptSave,
                   {QStringLiteral("PNG (*.png)"), QStringLiteral("BMP (*.bmp)"),
                    QStringLiteral("WMF (*.wmf)"), QStringLiteral("EMF (*.emf)")});

  CreateTabSettings();
  CreateTabPosition();
  CreateTabRegDirect();
  CreateTabEDS();
  CreateTabUserMem();
  CreateTabRegBanks();
  CreateTabNivUXStatus();
  CreateTabNivUXConfig();
  CreateTabNivUXErrorMap();
  CreateTabCalibration();
  CreateTabNivUXDebug();
  CreateTabDravoConfig();
  CreateTabDravoStatus();
  CreateTabTest();
  CreateChartExport();
  moveRightColumnBehindPages(this, Page,
                             QList<QWidget *>{edSerijskaVpis, btnVpisSerijske, btnHistory, Memo1});

  // Connected only now: adding the pages above changed the current page too.
  connect(Page, &QTabWidget::currentChanged, this, &TMainForm::PageChange);
  connect(static_cast<TWrappingTabBar *>(Page->tabBar()), &TWrappingTabBar::rowsChanged, this,
          &TMainForm::FitPagesToTabRows);

  SetClientSize(WindowGeometry::DesignSize);
  // Shortcuts act whatever control has the focus, so every key release of the
  // application is looked at before its receiver gets it.
  qApp->installEventFilter(this);

  FormCreate(parameters);
}

TMainForm::~TMainForm() {
  qApp->removeEventFilter(this);
  // Its model reads through the recorder's connection, which goes first otherwise.
  delete HistoryView;
}

void TMainForm::FormCreate(const QStringList &parameters) {
  // A port still open from an earlier window would stay locked if only forgotten.
  if (InterfacePort != InvalidPortHandle) ClosePort(InterfacePort);
  InterfacePort = InvalidPortHandle;
  ReplyTimeoutMs = 500;

  DesignHeight = ContentSize.height();
  SetCollapsedHeight();
  DesignWidth = ContentSize.width();
  SetCompactWidth();

  if (!parameters.isEmpty() && parameters.first().toUpper() == QLatin1String("/PROIZVODNJA")) {
    SetFullWidth();
    pnlProizvodnja->setVisible(true);
    ProductionMode = true;
  }

  setWindowTitle(windowTitle() + QStringLiteral(" (") + QString::fromLatin1(kFileVersion) + QLatin1Char(')'));

  initTimer->start();
}

void TMainForm::closeEvent(QCloseEvent *event) {
  FormClose();
  QMainWindow::closeEvent(event);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyRelease && watched->isWidgetType()) {
    auto *receiver = static_cast<QWidget *>(watched);
    if (receiver->window() == this) {
      // An ignored release travels on to the parents and passes this filter again.
      const bool propagating = event == KeyReleaseHandled && receiver == KeyReleaseNextReceiver;
      const QWidget *nextReceiver = receiver->isWindow() ? nullptr : receiver->parentWidget();
      KeyReleaseHandled = event;
      KeyReleaseNextReceiver = nextReceiver;
      const auto *key = static_cast<QKeyEvent *>(event);
      if (!propagating && !key->isAutoRepeat()) {
        FormKeyUp(key->key(), key->modifiers());
        // A shortcut that waits lets other releases through meanwhile; this one
        // still has its parents ahead.
        KeyReleaseHandled = event;
        KeyReleaseNextReceiver = nextReceiver;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}
