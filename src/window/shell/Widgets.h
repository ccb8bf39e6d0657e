#pragma once

// Small widgets that the pages are built from: a coloured value panel, a label that
// reports clicks, a filled shape and a radio group with an item index.

#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

namespace Colors {
// The system's button-face colour: the neutral background of edits, lamps and labels.
QColor buttonFace();
}  // namespace Colors

// A control whose text or background colour is fixed gets both fixed, or a desktop
// theme of the other brightness paints one on the other unreadably.

// Paints the widget (and, through it, its children) with text of the given colour on a
// fixed background; disabled text is dimmed toward the background.
void setFixedColors(QWidget *widget, const QColor &text, const QColor &background);

// The same with text that stays readable on the background (black or white).
void setFixedBackground(QWidget *widget, const QColor &color);

// An edit's field on a fixed colour, with readable text in it.
void setFixedFieldColor(QWidget *edit, const QColor &color);

// A label with a click and a double-click signal.
class TLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TLabel(const QString &caption = {}, QWidget *parent = nullptr);
  // The background colour, with a text colour to match; an opaque label shows it.
  void setColor(const QColor &color);
  QColor color() const { return color_; }

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  QColor color_;
};

// A lowered panel that shows a caption on a background colour: value fields and
// status lamps.
class TPanel : public TLabel {
  Q_OBJECT
 public:
  explicit TPanel(const QString &caption = {}, QWidget *parent = nullptr);
  // Flips the green byte of the colour: the activity blink of the comm light.
  void toggleGreen();
};

// A filled rectangle without text.
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget *parent = nullptr);
  void setBrushColor(const QColor &color);
  QColor brushColor() const { return brush_; }
  void setPenColor(const QColor &color);  // invalid colour: no outline
  QColor penColor() const { return pen_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QColor brush_{Qt::white};
  QColor pen_{Qt::black};
};

// A group of radio buttons addressed by index; changing the index, by the user or by
// code, emits changed(), as every selection change must act.
class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
  int itemIndex() const { return index_; }
  void setItemIndex(int index);
  QStringList items() const { return items_; }

 signals:
  void changed(int index);

 private:
  QStringList items_;
  QButtonGroup *buttons_;
  int index_ = -1;
};

// Creates a widget whose objectName is the name of the member it is stored in, so
// that names in code, in tests and in the window always agree:
//   CREATE(btnReadDirect, "Read", page);
template <class W, class... Args>
W *createNamed(const char *name, Args &&...args) {
  auto *widget = new W(std::forward<Args>(args)...);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
#define CREATE(member, ...) \
  (member = createNamed<std::remove_pointer_t<decltype(member)>>(#member __VA_OPT__(, ) __VA_ARGS__))
