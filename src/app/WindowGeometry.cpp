#include "app/Main.h"

#include <QPlainTextEdit>
#include <QTabWidget>

// The window stays fixed-size; each of these sets one of its two widths or heights.

void TMainForm::SetCompactWidth() { setFixedSize(Page->x() + Page->width() + 14, height()); }

void TMainForm::SetFullWidth() { setFixedSize(DesignWidth, height()); }

void TMainForm::SetCollapsedHeight() { setFixedSize(width(), pnl1Top->height() + pnl2Mid->height() + 15); }

void TMainForm::SetDesignHeight() { setFixedSize(width(), DesignHeight); }

void TMainForm::ShowLogMemo(bool fullWidth) {
  if (fullWidth)
    SetFullWidth();
  else
    SetCompactWidth();
  Memo1->setVisible(true);
  Memo1->clear();
}
