#include "window/shell/WindowGeometry.h"
#include "window/Main.h"
#include "window/shell/PageControl.h"

#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QWindow>

#include <algorithm>

// The window stays fixed-size; each of these sets one of its two widths or heights.
// They size the content; the window shows as much of it as the screen offers, and then
// only the pages scroll.

void TMainForm::SetCompactWidth() {
  SetClientSize({WindowGeometry::PageRect.right() + 1 + WindowGeometry::ColumnGap, ContentSize.height()});
}

void TMainForm::SetFullWidth() { SetClientSize({DesignWidth, ContentSize.height()}); }

void TMainForm::SetCollapsedHeight() {
  SetClientSize({ContentSize.width(), pnl1Top->height() + pnl2Mid->height() + 15});
}

void TMainForm::SetDesignHeight() { SetClientSize({ContentSize.width(), DesignHeight + TabRowsExtraHeight}); }

void TMainForm::SetClientSize(const QSize &size) {
  ContentSize = size;
  FitToScreen();
}

void TMainForm::FitToScreen() {
  QSize available = ContentSize;
  if (const QScreen *shownOn = screen())
    available = shownOn->availableGeometry().size() - (frameGeometry().size() - geometry().size());
  setFixedSize(ContentSize.boundedTo(available));
  ArrangeClient();
}

// On a narrow screen the right-hand column moves left to stay in view and the pages
// give way; on a low one the pages scroll under the strips.
void TMainForm::ArrangeClient() {
  using namespace WindowGeometry;
  const QSize room = size();
  const bool fullWidth = ContentSize.width() >= FullWidth;
  const int columnLeft =
      fullWidth ? std::min(RightColumnLeft, std::max(0, room.width() - RightColumnWidth - Margin))
                : RightColumnLeft;
  const int pagesWidth = std::max(0, (fullWidth ? columnLeft : room.width()) - ColumnGap);
  const int pagesTop = PositionStripRect.bottom() + 1;

  pnl1Top->setGeometry(QRect(HeaderRect.topLeft(), QSize(room.width(), HeaderRect.height())));
  pnl2Mid->setGeometry(QRect(OrangeStripRect.topLeft(), QSize(room.width(), OrangeStripRect.height())));
  const int stripWidth =
      std::clamp(pagesWidth - Margin, PositionStripMinimumWidth, PositionStripRect.width());
  pnl1->setGeometry(Margin, PositionStripRect.top(), stripWidth, PositionStripRect.height());
  lblPosUnit->setFixedWidth(stripWidth - PositionStripLampsWidth);
  PageScroller->setGeometry(0, pagesTop, pagesWidth, std::max(0, room.height() - pagesTop));
  pnlProizvodnja->setGeometry(
      QRect(QPoint(columnLeft, ProductionPanelRect.top()), ProductionPanelRect.size()));
  Memo1->setGeometry(columnLeft, LogMemoRect.top(), RightColumnWidth,
                     std::max(0, room.height() - Margin - LogMemoRect.top()));
}

void TMainForm::FitPagesToTabRows() {
  const auto *bar = static_cast<const TWrappingTabBar *>(Page->tabBar());
  const int extra = bar->extraRowsHeight();
  if (extra == TabRowsExtraHeight) return;
  const bool atDesignHeight = ContentSize.height() == DesignHeight + TabRowsExtraHeight;
  TabRowsExtraHeight = extra;
  Page->setFixedSize(WindowGeometry::PageWidth, WindowGeometry::PageHeight + extra);
  PageCanvas->setFixedSize(WindowGeometry::Margin + WindowGeometry::PageWidth,
                           WindowGeometry::PageHeight + extra + WindowGeometry::Margin);
  if (atDesignHeight) SetDesignHeight();
}

// Only a shown window knows its screen and its frame; it may move to another screen.
void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  FitToScreen();
  connect(windowHandle(), &QWindow::screenChanged, this, &TMainForm::FitToScreen, Qt::UniqueConnection);
}

void TMainForm::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  ArrangeClient();
}

void TMainForm::ShowLogMemo(bool fullWidth) {
  if (fullWidth)
    SetFullWidth();
  else
    SetCompactWidth();
  Memo1->setVisible(true);
  Memo1->clear();
}
