/*
 * Applies fixed sizes, colours and fonts to single controls and fills grid and box layouts for the
 * page builders. The grid helpers expect rows to be added through addRow before pinTopLeft adds
 * its stretch row and column after them.
 */
#include "window/shell/PageParts.h"

#include "logic/Colors.h"
#include "window/shell/Widgets.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace PageParts {

void setPointSize(QWidget *widget, int points, bool bold) {
  // A fresh font resolves only what is set on it, so the family stays inherited.
  QFont font;
  font.setPointSize(points);
  if (bold) font.setBold(true);
  widget->setFont(font);
}

void styleValueEdit(QLineEdit *edit) {
  edit->setFixedWidth(110);
  setFixedFieldColor(edit, Colors::buttonFace());
}

void styleButton(QPushButton *button) { button->setMinimumSize(75, 25); }

void styleSpinEdit(QSpinBox *spin, int minimum, int maximum, int value) {
  spin->setMinimumWidth(70);
  spin->setRange(minimum, maximum);
  spin->setValue(value);
}

void styleValuePanel(TPanel *panel) { panel->setMinimumSize(110, 22); }

void fixLiveSize(QWidget *widget, int width, int height) { widget->setFixedSize(width, height); }

void styleOpaqueLabel(TLabel *label) { label->setColor(Colors::buttonFace()); }

QGridLayout *layOutLamps(QGroupBox *group, const QList<TPanel *> &lamps, int columns, const QColor &color,
                         int width) {
  // Parenting the grid to the group installs it as the group's layout.
  auto *grid = new QGridLayout(group);
  for (int i = 0; i < lamps.size(); ++i) {
    TPanel *lamp = lamps[i];
    lamp->setFixedSize(width, 24);
    lamp->setColor(color);
    // Lamps fill row by row: with 5 lamps in 2 columns, lamp 4 lands at row 2, column 0. The
    // column count must not be zero.
    grid->addWidget(lamp, i / columns, i % columns);
  }
  return grid;
}

void layOutZeroPreset(QGroupBox *group, QPushButton *button, TLabel *status) {
  button->setToolTip("Preset zero position on current encoder position");
  status->setWordWrap(true);
  auto *layout = new QVBoxLayout(group);
  // Only the button keeps its natural width at the left; the status text takes the whole width,
  // where it wraps.
  layout->addWidget(button, 0, Qt::AlignLeft);
  layout->addWidget(status);
}

void addRow(QGridLayout *grid, QWidget *caption, QWidget *field, QWidget *extra) {
  // An empty grid still reports one row; isEmpty() would also count hidden controls
  // as missing.
  const int row = grid->count() == 0 ? 0 : grid->rowCount();
  grid->addWidget(caption, row, 0);
  grid->addWidget(field, row, 1, Qt::AlignLeft);
  if (extra) grid->addWidget(extra, row, 2, Qt::AlignLeft);
}

void pinTopLeft(QGridLayout *grid) {
  // rowCount() is the index just past the last used row, so after rows 0 to 2, row 3 takes the
  // stretch.
  grid->setRowStretch(grid->rowCount(), 1);
  grid->setColumnStretch(grid->columnCount(), 1);
}

}  // namespace PageParts
