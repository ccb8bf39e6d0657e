#include "window/shell/UserMessage.h"

#include "logic/shell/RunLog.h"
#include "window/Main.h"

#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

quint64 MessagesShown = 0;
QString LastMessage;

// The share of the screen's available area a message may take.
constexpr double ScreenShare = 0.7;

// A text taller than the screen scrolls inside the box, which then fits the screen: the
// label moves into a scroll area at its place in the box's layout. (A wide line wraps.)
void ScrollWhenLong(QMessageBox &box) {
  auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
  auto *grid = qobject_cast<QGridLayout *>(box.layout());
  const QScreen *screen = box.screen();
  if (label == nullptr || grid == nullptr || screen == nullptr) return;
  const QSize available = screen->availableGeometry().size();
  const QSize limit(int(available.width() * ScreenShare), int(available.height() * ScreenShare));
  const int width = std::min(label->sizeHint().width(), limit.width());
  const int height =
      label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
  if (height <= limit.height()) return;

  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
  grid->removeWidget(label);
  auto *scroll = new QScrollArea(&box);
  scroll->setObjectName(QStringLiteral("UserMessageScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(label);
  const int bar = scroll->verticalScrollBar()->sizeHint().width();
  scroll->setFixedSize(std::min(label->sizeHint().width() + bar, limit.width()),
                       std::min(height + bar, limit.height()));
  grid->addWidget(scroll, row, column, rowSpan, columnSpan);
}

}  // namespace

void ShowUserMessage(QWidget *parent, const QString &text, QMessageBox::Icon icon) {
  AppendToRunLog(QStringLiteral("message: ") + text);
  ++MessagesShown;
  LastMessage = text;
  QMessageBox box(icon, QString::fromLatin1(TMainForm::ApplicationTitle), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("UserMessage"));
  ScrollWhenLong(box);
  box.exec();
}

void TellNotSupported(QWidget *parent, const QString &operation) {
  ShowUserMessage(parent,
                  operation + QStringLiteral(" is not supported for this encoder. Nothing was sent."));
}

bool AskUser(QWidget *parent, const QString &question) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(TMainForm::ApplicationTitle), question,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setObjectName(QStringLiteral("UserQuestion"));
  box.setDefaultButton(QMessageBox::No);
  ScrollWhenLong(box);
  const bool yes = box.exec() == QMessageBox::Yes;
  AppendToRunLog(QStringLiteral("question: ") + question +
                 (yes ? QStringLiteral(" - Yes") : QStringLiteral(" - No")));
  return yes;
}

quint64 UserMessagesShown() { return MessagesShown; }

const QString &LastUserMessage() { return LastMessage; }
