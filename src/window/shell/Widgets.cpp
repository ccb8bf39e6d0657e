/*
 * Implements the shared widgets and the palette helpers they colour themselves with. TLabel and
 * TPanel set their background through setFixedBackground, which pairs it with a readable text
 * colour. TShape paints its own rectangle, and TRadioGroup keeps its index in step with a button
 * group.
 */
#include "window/shell/Widgets.h"

#include "logic/Colors.h"
#include "logic/shell/TextContrast.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRadioButton>

// Read from the application palette on each call, so a later palette change shows only in colours
// set afterwards.
QColor Colors::buttonFace() { return QApplication::palette().color(QPalette::Button); }

namespace {

// The text colour of every colour group, dimmed toward the background when disabled.
void setTextColor(QPalette &palette, QPalette::ColorRole role, const QColor &text) {
  QColor dimmed = text;
  // Half alpha lets the background show through, which dims the text toward it.
  dimmed.setAlphaF(0.5);
  palette.setColor(QPalette::Active, role, text);
  palette.setColor(QPalette::Inactive, role, text);
  palette.setColor(QPalette::Disabled, role, dimmed);
}

}  // namespace

void setFixedColors(QWidget *widget, const QColor &text, const QColor &background) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, background);
  setTextColor(palette, QPalette::WindowText, text);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

void setFixedBackground(QWidget *widget, const QColor &color) {
  setFixedColors(widget, ReadableTextColor(color), color);
}

void setFixedFieldColor(QWidget *edit, const QColor &color) {
  QPalette palette = edit->palette();
  palette.setColor(QPalette::Base, color);
  setTextColor(palette, QPalette::Text, ReadableTextColor(color));
  edit->setPalette(palette);
}

TLabel::TLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {}

// Pages recolour their lamps on every tick; a new palette restyles and repaints the
// widget even when the colour stays, so an unchanged colour is left alone.
void TLabel::setColor(const QColor &color) {
  // The autoFillBackground check lets the first call apply even when the colour matches the stored
  // default.
  if (color == color_ && autoFillBackground()) return;
  color_ = color;
  setFixedBackground(this, color);
}

void TLabel::mouseReleaseEvent(QMouseEvent *event) {
  QLabel::mouseReleaseEvent(event);
  // A release outside the label, as after dragging off it, emits no click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TLabel::mouseDoubleClickEvent(QMouseEvent *event) {
  QLabel::mouseDoubleClickEvent(event);
  if (event->button() == Qt::LeftButton) emit doubleClicked();
}

TPanel::TPanel(const QString &caption, QWidget *parent) : TLabel(caption, parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAlignment(Qt::AlignCenter);
  setColor(Colors::buttonFace());
}

void TPanel::toggleGreen() {
  QColor flipped = color();
  // XOR with 0xFF maps green 0 to 255 and 200 to 55, so two toggles restore the colour.
  flipped.setGreen(flipped.green() ^ 0xFF);
  setColor(flipped);
}

TShape::TShape(QWidget *parent) : QWidget(parent) {}

void TShape::setBrushColor(const QColor &color) {
  brush_ = color;
  update();
}

void TShape::setPenColor(const QColor &color) {
  pen_ = color;
  update();
}

void TShape::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setBrush(brush_);
  if (pen_.isValid()) {
    painter.setPen(pen_);
    // With an outline the rectangle is one pixel smaller, so the pen's right and bottom edges fall
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  } else {
    painter.setPen(Qt::NoPen);
    painter.drawRect(rect());
  }
}

TRadioGroup::TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), items_(items), buttons_(new QButtonGroup(this)) {
  auto *layout = new QHBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], this);
    // Each button's name ends in its index, which is also its id in the button group.
    button->setObjectName(objectName() + QString::number(i));
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  // A click on the already checked button passes the current index and so emits nothing.
  connect(buttons_, &QButtonGroup::idClicked, this, &TRadioGroup::setItemIndex);
}

void TRadioGroup::setItemIndex(int index) {
  if (index == index_) return;
  index_ = index;
  if (QAbstractButton *button = buttons_->button(index)) button->setChecked(true);
  emit changed(index);
}
