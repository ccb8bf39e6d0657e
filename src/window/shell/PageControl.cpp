#include "window/shell/PageControl.h"

#include <QHelpEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolTip>

#include <algorithm>

TWrappingTabBar::TWrappingTabBar(QWidget *parent) : QTabBar(parent) {
  // Rows take the place of scroll arrows, and tabs keep their natural widths.
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setAttribute(Qt::WA_Hover);
  connect(this, &QTabBar::currentChanged, this, [this] { update(); });
}

// The bar takes its page control's width; alone it lays out for its own.
int TWrappingTabBar::rowWidth() const {
  const auto *pages = qobject_cast<const QTabWidget *>(parentWidget());
  return std::max(1, pages != nullptr ? pages->width() : width());
}

int TWrappingTabBar::rowHeight() const {
  for (int index = 0; index < count(); ++index)
    if (isTabVisible(index)) return QTabBar::tabRect(index).height();
  return QTabBar::sizeHint().height();
}

// Qt lays the tabs out in one row at their natural widths; the rows break that row
// wherever the next tab would pass the bar's right edge.
std::vector<std::vector<int>> TWrappingTabBar::rows() const {
  std::vector<std::vector<int>> rows;
  int rowStart = 0;
  for (int index = 0; index < count(); ++index) {
    if (!isTabVisible(index)) continue;
    const QRect single = QTabBar::tabRect(index);
    if (rows.empty() || single.right() - rowStart >= rowWidth()) {
      rows.emplace_back();
      rowStart = single.left();
    }
    rows.back().push_back(index);
  }
  // The selected tab's row goes next to the pages; the rows before it turn round.
  const auto selected = std::find_if(rows.begin(), rows.end(), [this](const std::vector<int> &row) {
    return std::find(row.begin(), row.end(), currentIndex()) != row.end();
  });
  if (selected != rows.end()) std::rotate(rows.begin(), selected + 1, rows.end());
  return rows;
}

int TWrappingTabBar::rowCount() const { return std::max<int>(1, static_cast<int>(rows().size())); }

std::vector<TWrappingTabBar::TPlacedTab> TWrappingTabBar::placedTabs() const {
  std::vector<TPlacedTab> placed;
  const int height = rowHeight();
  int top = 0;
  for (const std::vector<int> &row : rows()) {
    const int rowStart = QTabBar::tabRect(row.front()).left();
    for (std::size_t i = 0; i < row.size(); ++i) {
      QStyleOptionTab::TabPosition position = QStyleOptionTab::Middle;
      if (row.size() == 1)
        position = QStyleOptionTab::OnlyOneTab;
      else if (i == 0)
        position = QStyleOptionTab::Beginning;
      else if (i + 1 == row.size())
        position = QStyleOptionTab::End;
      const QRect single = QTabBar::tabRect(row[i]);
      placed.push_back({row[i], QRect(single.left() - rowStart, top, single.width(), height), position});
    }
    top += height;
  }
  return placed;
}

QRect TWrappingTabBar::tabPlace(int index) const {
  for (const TPlacedTab &tab : placedTabs())
    if (tab.index == index) return tab.place;
  return {};
}

int TWrappingTabBar::tabAtPoint(const QPoint &point) const {
  for (const TPlacedTab &tab : placedTabs())
    if (tab.place.contains(point)) return tab.index;
  return -1;
}

QSize TWrappingTabBar::sizeHint() const { return {rowWidth(), rowCount() * rowHeight()}; }

QSize TWrappingTabBar::minimumSizeHint() const { return sizeHint(); }

void TWrappingTabBar::tabLayoutChange() {
  // Another set of visible tabs may need another number of rows.
  updateGeometry();
  update();
  if (rowCount() == rowsLaidOut_) return;
  rowsLaidOut_ = rowCount();
  emit rowsChanged();
}

void TWrappingTabBar::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  const std::vector<TPlacedTab> placed = placedTabs();
  const auto draw = [&](const TPlacedTab &tab) {
    QStyleOptionTab option;
    initStyleOption(&option, tab.index);
    option.rect = tab.place;
    option.position = tab.position;
    option.selectedPosition = QStyleOptionTab::NotAdjacent;
    option.state.setFlag(QStyle::State_MouseOver, tab.index == hovered_);
    painter.drawControl(QStyle::CE_TabBarTab, option);
  };
  // The selected tab last, so that it lies on top of its neighbours.
  for (const TPlacedTab &tab : placed)
    if (tab.index != currentIndex()) draw(tab);
  for (const TPlacedTab &tab : placed)
    if (tab.index == currentIndex()) draw(tab);
}

void TWrappingTabBar::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return event->ignore();
  const int index = tabAtPoint(event->position().toPoint());
  if (index >= 0 && isTabEnabled(index)) setCurrentIndex(index);
  event->accept();
}

// The press chose the tab; Qt's own handlers would look in its single row.
void TWrappingTabBar::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void TWrappingTabBar::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }

bool TWrappingTabBar::event(QEvent *event) {
  switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
      setHovered(tabAtPoint(static_cast<QHoverEvent *>(event)->position().toPoint()));
      return true;
    case QEvent::HoverLeave:
      setHovered(-1);
      return true;
    case QEvent::ToolTip: {
      const auto *help = static_cast<QHelpEvent *>(event);
      const int index = tabAtPoint(help->pos());
      if (index >= 0 && !tabToolTip(index).isEmpty())
        QToolTip::showText(help->globalPos(), tabToolTip(index), this);
      else
        QToolTip::hideText();
      return true;
    }
    default:
      return QTabBar::event(event);
  }
}

void TWrappingTabBar::setHovered(int index) {
  if (index == hovered_) return;
  hovered_ = index;
  update();
}

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent) {
  auto *bar = new TWrappingTabBar(this);
  setTabBar(bar);
  bar->setExpanding(false);  // the page control would stretch a single row to its width
}
