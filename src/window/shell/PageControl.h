#pragma once

// The page control with multi-line tabs: a QTabWidget whose tab bar wraps its tabs into
// as many rows as its width needs, so every visible tab shows without scroll arrows.
// As in a multi-line page control, the row holding the selected tab is the one next to
// the pages; the rows above keep their order, turned round like a drum.

#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <vector>

class TWrappingTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit TWrappingTabBar(QWidget *parent = nullptr);

  // Where the tab is drawn and clicked; empty for a hidden tab. (QTabBar::tabRect keeps
  // the single row Qt lays out; the first row, in a bar of one row, is the same.)
  QRect tabPlace(int index) const;
  int rowCount() const;
  // The height the rows beyond the first add to the bar.
  int extraRowsHeight() const { return (rowCount() - 1) * rowHeight(); }
  // The tab drawn at the point, -1 for none.
  int tabAtPoint(const QPoint &point) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The visible tabs now need another number of rows.
  void rowsChanged();

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void tabLayoutChange() override;

 private:
  struct TPlacedTab {
    int index;
    QRect place;
    QStyleOptionTab::TabPosition position;  // within its row
  };
  // The visible tabs in rows of the bar's width, the selected tab's row last.
  std::vector<TPlacedTab> placedTabs() const;
  std::vector<std::vector<int>> rows() const;
  int rowWidth() const;
  int rowHeight() const;
  void setHovered(int index);

  int hovered_ = -1;
  int rowsLaidOut_ = 1;
};

// A QTabWidget with the wrapping tab bar.
class TPageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget *parent = nullptr);
};
