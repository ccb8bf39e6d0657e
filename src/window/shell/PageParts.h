#pragma once

// Building blocks of the page builders: the common look of edits, buttons, spin
// edits, value panels and status lamps, and the grid helpers that keep a page's
// content at its top-left corner, so that every page looks alike.

#include <QColor>
#include <QList>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class TLabel;
class TPanel;

namespace PageParts {

// Sets the point size (and weight) only: the family still comes from the window.
void setPointSize(QWidget *widget, int points, bool bold = false);

// A value edit: 110 pixels wide on the button-face colour.
void styleValueEdit(QLineEdit *edit);

// A button of at least 75 x 25 pixels.
void styleButton(QPushButton *button);

// A spin edit of at least 70 pixels with its range and default value.
void styleSpinEdit(QSpinBox *spin, int minimum, int maximum, int value);

// A lowered value panel of at least 110 x 22 pixels.
void styleValuePanel(TPanel *panel);

// Fixes a control that shows a new value on every tick at the given size: a text
// change then no longer re-runs the page's layout, which would cost more than the
// tick's exchange.
void fixLiveSize(QWidget *widget, int width, int height);

// An opaque label on the button-face colour (progress and checksum texts).
void styleOpaqueLabel(TLabel *label);

// Gives the group box a grid of status lamps, row by row in the given number of
// columns; each lamp is lowered, fixed width x 24 pixels and starts in color.
QGridLayout *layOutLamps(QGroupBox *group, const QList<TPanel *> &lamps, int columns, const QColor &color,
                         int width = 120);

// The zero-preset group of the two configuration pages: its button with the hint
// and, below it, the word-wrapped status text.
void layOutZeroPreset(QGroupBox *group, QPushButton *button, TLabel *status);

// Puts caption and field (and an optional extra control) on the next row of grid,
// each at its natural width.
void addRow(QGridLayout *grid, QWidget *caption, QWidget *field, QWidget *extra = nullptr);

// Lets the row and the column after grid's last ones take all spare room, so the
// content stays at the top-left instead of spreading over the page.
void pinTopLeft(QGridLayout *grid);

}  // namespace PageParts
