#include "logic/shell/WindowFit.h"
#include "window/Main.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QWindow>

// The window stays fixed-size; each of these sets one of its two widths or heights.
// They size the content; the window shows as much of it as the screen offers.

void TMainForm::SetCompactWidth() { SetClientSize({Page->x() + Page->width() + 14, Client->height()}); }

void TMainForm::SetFullWidth() { SetClientSize({DesignWidth, Client->height()}); }

void TMainForm::SetCollapsedHeight() {
  SetClientSize({Client->width(), pnl1Top->height() + pnl2Mid->height() + 15});
}

void TMainForm::SetDesignHeight() { SetClientSize({Client->width(), DesignHeight}); }

void TMainForm::SetClientSize(const QSize &size) {
  Client->setFixedSize(size);
  FitToScreen();
}

void TMainForm::FitToScreen() {
  QSize available;
  if (const QScreen *shownOn = screen())
    available = shownOn->availableGeometry().size() - (frameGeometry().size() - geometry().size());
  setFixedSize(FitWindowSize(Client->size(), available, style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

// Only a shown window knows its screen and its frame; it may move to another screen.
void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  FitToScreen();
  connect(windowHandle(), &QWindow::screenChanged, this, &TMainForm::FitToScreen, Qt::UniqueConnection);
}

void TMainForm::ShowLogMemo(bool fullWidth) {
  if (fullWidth)
    SetFullWidth();
  else
    SetCompactWidth();
  Memo1->setVisible(true);
  Memo1->clear();
}
