#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/PageInfoTexts.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

// Runs for the user's own page switches; a page selected or hidden by code does not
// come here, nor does a switch while an operation runs.
void TMainForm::PageChange() {
  if (OperationRunning()) return;
  RunPageSwitch(false);
}

void TMainForm::RunPageSwitch(bool keepMaxUpdateRate) {
  lblEDSreportDataLen->setText(
      EdsReportDataLenText(EdsDataLength, EncoderSignature.SCD_DataLength, MultiturnBits, SingleturnBits));
  seDolzinaKodeChange();
  lblUserMemPageLimits->setText(UserBankLimitsText(UserBankStart, UserBankEnd));

  ShowPageFamilyNotices();
  if (EncoderConnected && IsServedPageShown(TabNivUXDebug)) {
    // The sensor's debug bank; a failure shows with the next transaction that reports.
    WriteRegister(0x40, 0xDF);
    if (cbNivUXShowPersistentStatus->isChecked()) WriteRegister(0x40, 0x00);
  }

  if (EncoderConnected && (IsServedPageShown(TabNivUXConfig) || IsServedPageShown(tabDravoConfig) ||
                           IsServedPageShown(tabCalibration)))
    ReadConfiguration();

  // "Max update rate" leaves the delay at 1 ms; leaving the page restores it.
  if (!keepMaxUpdateRate && seFrekvencaBranja->value() == 1) seFrekvencaBranja->setValue(50);

  // The power-cycling test drives the loop itself, and a super-fast recording refused
  // for want of a duration keeps it stopped until its box is cleared.
  const bool loopHeld = cbCiklirajIzklope->isChecked() || cbShranjujMeritvePosFAST->isChecked();
  if (!initTimer->isActive() && !loopHeld) LoopTimer->start();
}

// Page's currentChanged stands for the user's switches only, so it is silenced while
// code selects or hides a page.
void TMainForm::SelectPage(QWidget *page) {
  const QSignalBlocker blocker(Page);
  Page->setCurrentWidget(page);
}

void TMainForm::SetPageVisible(QWidget *page, bool visible) {
  const QSignalBlocker blocker(Page);
  Page->setTabVisible(Page->indexOf(page), visible);
}

void TMainForm::HideEncoderPages() {
  for (int index = Page->indexOf(TabEDS); index < Page->count(); ++index)
    SetPageVisible(Page->widget(index), false);
}

bool TMainForm::IsPageShown(const QWidget *page) const { return Page->currentWidget() == page; }
