// The family pages in front of an encoder they were not made for: each says so in a
// notice and holds its controls disabled, and the main loop and the page switch read
// and decode nothing for it.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/shell/PageFamilies.h"
#include "window/Main.h"

#include <QLabel>
#include <QTabWidget>

namespace {

struct TGatedPage {
  QWidget *TMainForm::*Page;
  TPageFamilies Families;
};

const TGatedPage GatedPages[] = {
    {&TMainForm::TabNivUXStatus, TPageFamilies::NivUXOrZT},
    {&TMainForm::TabNivUXConfig, TPageFamilies::NivUXOrZT},
    {&TMainForm::TabNivUXErrorMap, TPageFamilies::NivUX},
    {&TMainForm::tabCalibration, TPageFamilies::NivUXOrDravo},
    {&TMainForm::TabNivUXDebug, TPageFamilies::NivUX},
    {&TMainForm::tabDravoConfig, TPageFamilies::Dravo},
    {&TMainForm::tabDravoStatus, TPageFamilies::Dravo},
};

const QString NoticeName = QStringLiteral("lblPageFamily");

// The notice stays readable on its disabled page.
QLabel *NoticeOf(QWidget *page) {
  if (auto *notice = page->findChild<QLabel *>(NoticeName, Qt::FindDirectChildrenOnly)) return notice;
  auto *notice = new QLabel(page);
  notice->setObjectName(NoticeName);
  notice->setWordWrap(true);
  notice->setMargin(6);
  notice->setAutoFillBackground(true);
  QPalette palette = notice->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText,
                   palette.color(QPalette::Active, QPalette::WindowText));
  palette.setColor(QPalette::Disabled, QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
  notice->setPalette(palette);
  notice->setGeometry(8, 8, page->width() - 16, 40);
  return notice;
}

}  // namespace

bool TMainForm::PageServesEncoder(const QWidget *page) const {
  for (const TGatedPage &gated : GatedPages)
    if (this->*gated.Page == page) return PageServesFamily(gated.Families, EncoderFamily);
  return true;
}

bool TMainForm::IsServedPageShown(const QWidget *page) const {
  return IsPageShown(page) && PageServesEncoder(page);
}

void TMainForm::ShowPageFamilyNotices() {
  for (const TGatedPage &gated : GatedPages) {
    QWidget *page = this->*gated.Page;
    const bool serves = PageServesFamily(gated.Families, EncoderFamily);
    page->setEnabled(serves);
    if (serves) {
      if (QLabel *notice = page->findChild<QLabel *>(NoticeName, Qt::FindDirectChildrenOnly)) notice->hide();
      continue;
    }
    QLabel *notice = NoticeOf(page);
    notice->setText(ForeignPageText(gated.Families, EncoderSignature.KVT_PartNumber, EncoderFamily));
    notice->show();
    notice->raise();
  }
}
