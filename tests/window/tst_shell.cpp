// The window shell as the desktop shows it: its caption beside the application's title,
// its fixed colours under a dark theme, and the rows of the page control's tabs.

#include "SimulatedWindow.h"
#include "logic/Colors.h"
#include "logic/shell/TextContrast.h"
#include "window/shell/Application.h"
#include "window/shell/PageControl.h"
#include "window/shell/UserMessage.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The nearest widget from this one up that paints its own background.
const QWidget *PaintedGround(const QWidget *widget) {
  for (; widget != nullptr; widget = widget->parentWidget())
    if (widget->autoFillBackground()) return widget;
  return nullptr;
}

QPalette DarkPalette() {
  QPalette dark;
  const QColor ground(0x35, 0x35, 0x35), text(0xDD, 0xDD, 0xDD);
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button, QPalette::Base})
    dark.setColor(role, ground);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    dark.setColor(role, text);
  return dark;
}

}  // namespace

class TestShell : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { IsolateFromRealPorts(); }

  // Qt adds an application's display name to every caption it shows; the program sets
  // none, and its message boxes carry its title.
  void captionWithoutTheApplicationTitle() {
    SetUpApplication();
    TMainForm window;
    window.initTimer->stop();
    QVERIFY(window.windowTitle().startsWith(QLatin1String("Lumivatra for U380-4K (")));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    QString boxTitle;
    QTimer::singleShot(0, &window, [&boxTitle] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      QVERIFY(box);
      boxTitle = box->windowTitle();
      box->done(QMessageBox::Ok);
    });
    ShowUserMessage(&window, QStringLiteral("A message"));
    QCOMPARE(boxTitle, QString::fromLatin1(TMainForm::ApplicationTitle));
  }

  // A dark theme's light text must not land on the white header or a mint, red or
  // silver panel, nor the program's navy on the theme's dark ground: every text
  // contrasts with what it is drawn on, and a control with one fixed colour has both
  // fixed. The theme may change while the program runs.
  void textUnderADarkTheme_data() {
    QTest::addColumn<bool>("switchedWhileRunning");
    QTest::newRow("dark from the start") << false;
    QTest::newRow("switched to dark while running") << true;
  }
  void textUnderADarkTheme() {
    QFETCH(bool, switchedWhileRunning);
    const QPalette before = QApplication::palette();
    const QPalette dark = DarkPalette();
    if (!switchedWhileRunning) QApplication::setPalette(dark);
    {
      TMainForm window;
      window.initTimer->stop();
      window.show();
      window.FormKeyUp(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);  // the right-hand column
      window.ShowLogMemo(true);
      if (switchedWhileRunning) QApplication::setPalette(dark);
      window.ReportCommOk();
      window.pnlNivUXstatus->setText(QStringLiteral("0000000000000000"));
      int fixed = 0;
      for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const QPalette palette = widget->palette();
        const QString name = widget->objectName() + " (" + widget->metaObject()->className() + ")";
        for (const auto &[ground, text] :
             {std::pair{QPalette::Window, QPalette::WindowText}, std::pair{QPalette::Base, QPalette::Text}})
          QVERIFY2(palette.isBrushSet(QPalette::Active, ground) == palette.isBrushSet(QPalette::Active, text),
                   qPrintable(name));
        const bool texts = qobject_cast<const QLabel *>(widget) || qobject_cast<const QGroupBox *>(widget) ||
                           qobject_cast<const QCheckBox *>(widget) ||
                           qobject_cast<const QRadioButton *>(widget);
        const bool field = qobject_cast<const QLineEdit *>(widget) ||
                           qobject_cast<const QAbstractSpinBox *>(widget) ||
                           qobject_cast<const QPlainTextEdit *>(widget);
        // After a switch, the theme's own pairs are Qt's to update; the program's fixed
        // colours are what must stay readable.
        const QWidget *ground = PaintedGround(widget);
        const bool fixedText = palette.isBrushSet(QPalette::Active, QPalette::WindowText) ||
                               (ground != nullptr && ground != window.Page->parentWidget());
        const bool fixedField = palette.isBrushSet(QPalette::Active, QPalette::Base);
        if (texts && (fixedText || !switchedWhileRunning)) {
          const QColor background = ground != nullptr ? ground->palette().color(ground->backgroundRole())
                                                      : dark.color(QPalette::Window);
          if (background != dark.color(QPalette::Window)) ++fixed;
          for (const QPalette::ColorRole role : {widget->foregroundRole(), QPalette::WindowText})
            QVERIFY2(ContrastRatio(background, palette.color(role)) >= 4.5, qPrintable(name));
        }
        // A disabled field is dimmed as its theme wants it.
        if (field && widget->isEnabled() && (fixedField || !switchedWhileRunning))
          QVERIFY2(ContrastRatio(palette.color(QPalette::Base), palette.color(QPalette::Text)) >= 4.5,
                   qPrintable(name));
      }
      QVERIFY(fixed > 50);
    }
    QApplication::setPalette(before);
  }

  // Every visible tab shows, in rows; no scroll arrows hide the last ones.
  void everyTabShowsInRows() {
    TMainForm window;
    window.initTimer->stop();
    window.show();
    window.FormKeyUp(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);  // every page
    auto *bar = qobject_cast<TWrappingTabBar *>(window.Page->tabBar());
    QVERIFY(bar);
    QVERIFY(bar->rowCount() > 1);
    for (const QToolButton *arrow : bar->findChildren<QToolButton *>()) QVERIFY(!arrow->isVisible());

    QRegion drawn;
    for (int index = 0; index < window.Page->count(); ++index) {
      const QRect place = bar->tabPlace(index);
      QVERIFY2(bar->rect().contains(place), qPrintable(window.Page->tabText(index)));
      QVERIFY(!drawn.intersects(place));
      drawn += place;
    }
    // The pages begin below the last row.
    QVERIFY(window.tabTest->mapTo(window.Page, QPoint()).y() > bar->geometry().bottom());

    // A click on a tab shows its page; its row moves next to the pages.
    for (int index = window.Page->count() - 1; index >= 0; --index) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabPlace(index).center());
      QCOMPARE(window.Page->currentIndex(), index);
      QCOMPARE(bar->tabPlace(index).bottom(), bar->height() - 1);
    }
  }

  // A second row of tabs takes nothing from the pages: every page keeps its design size
  // and its controls stay inside it and apart, the Error Map page's after a read too;
  // the window grows by the row.
  void pagesKeepTheirSizeUnderTwoRowsOfTabs() {
    TSimulatedWindow rig("nivux");
    TMainForm &window = rig.window;
    window.show();
    QVERIFY(rig.identify());
    auto *bar = qobject_cast<TWrappingTabBar *>(window.Page->tabBar());
    QCOMPARE(bar->rowCount(), 1);
    const QSize designPage = window.TabSettings->size();
    const int oneRowHeight = window.height();

    window.FormKeyUp(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(bar->rowCount(), 2);
    QCOMPARE(window.height(), oneRowHeight + bar->extraRowsHeight());
    window.SelectPage(window.TabNivUXErrorMap);
    window.btnNivUXErrMapReadClick();
    QCOMPARE(window.lblStatus->text().left(7), QStringLiteral("Comm OK"));

    for (int index = 0; index < window.Page->count(); ++index) {
      QWidget *page = window.Page->widget(index);
      window.SelectPage(page);
      const QString name = page->objectName();
      QCOMPARE(page->size(), designPage);
      QList<QWidget *> parents{page};
      for (QGroupBox *group : page->findChildren<QGroupBox *>()) parents << group;
      for (const QWidget *parent : parents) {
        QList<QRect> placed;

        for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
          if (!child->isVisibleTo(page)) continue;
          const QRect place(child->mapTo(page, QPoint()), child->size());
          QVERIFY2(page->rect().contains(place), qPrintable(name + ": " + child->objectName()));
          for (const QRect &other : placed)
            QVERIFY2(!other.intersects(place), qPrintable(name + ": " + child->objectName()));
          placed << place;
        }
      }
    }

    window.HideEncoderPages();  // one row again: the window shrinks back
    QCOMPARE(bar->rowCount(), 1);
    QCOMPARE(window.height(), oneRowHeight);
  }

  // A single row lies where Qt itself puts the tabs.
  void oneRowWhereQtPutsIt() {
    TMainForm window;
    window.initTimer->stop();
    window.show();
    window.HideEncoderPages();
    auto *bar = qobject_cast<TWrappingTabBar *>(window.Page->tabBar());
    QVERIFY(bar);
    QCOMPARE(bar->rowCount(), 1);
    for (int index = 0; index < 3; ++index) QCOMPARE(bar->tabPlace(index), bar->tabRect(index));
  }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
