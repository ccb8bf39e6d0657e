/*
 * Maps key releases with exact modifier sets to actions on the window. These select items of the
 * encoder power group together with the loop timer, show hidden pages and controls and unlock two
 * edits, toggle between compact and full width, open the history, and show the debug unlock
 * button.
 */
#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"
#include "window/shell/Orodja.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kShiftAlt = Qt::ShiftModifier | Qt::AltModifier;

}  // namespace

// A shortcut needs its exact set of Shift, Ctrl and Alt: Ctrl+Shift+A is not also
// Ctrl+A. Digits count from the main keyboard only; the keypad's carry its modifier.
void TMainForm::FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl+2 could cut the supply mid-save.
  if (OperationRunning()) return;
  // Keypad and any other modifiers are masked out here, so only Shift, Ctrl and Alt take part in
  // the comparisons.
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool mainKeyboard = !modifiers.testFlag(Qt::KeypadModifier);

  if (held == kCtrl && mainKeyboard && key == Qt::Key_1) {
    rgEncoderPower->setItemIndex(0);
    WaitMs(150);
    LoopTimer->start();
  } else if (held == kCtrl && mainKeyboard && (key == Qt::Key_2 || key == Qt::Key_0)) {
    // The loop stops before the power group changes, so no tick falls between them.
    LoopTimer->stop();
    rgEncoderPower->setItemIndex(1);
  } else if (held == kCtrl && key == Qt::Key_A) {
    for (QWidget *page : {TabUserMem, TabRegBanks, tabTest}) SetPageVisible(page, true);
    const QString &partNumber = EncoderSignature.KVT_PartNumber;
    // The error-map page is added only for part numbers beginning with these two prefixes.
    if (partNumber.startsWith(QLatin1String("QD")) || partNumber.startsWith(QLatin1String("QF")))
      SetPageVisible(TabNivUXErrorMap, true);
    edAC_WriteProtect->setReadOnly(false);
    edOC0_2E->setReadOnly(false);
  } else if (held == kCtrlShift && key == Qt::Key_A) {
    for (int i = 0; i < Page->count(); ++i) SetPageVisible(Page->widget(i), true);
    for (QWidget *control : std::initializer_list<QWidget *>{
             GroupBoxPowerCycle, btnPositionNoise, cbTestSignalLevel, cbCiklirajIzklope, lblonoff,
             seSteviloIzklopov, lblonoffdelay, seIzklopDelayMin, seIzklopDelayMax})
      control->setVisible(true);
    edAC_WriteProtect->setReadOnly(false);
    edOC0_2E->setReadOnly(false);
  } else if (held == kCtrlShift && key == Qt::Key_P) {
    // At exactly the design width it goes compact; any other width goes full and also shows the
    // production panel.
    if (ContentSize.width() == DesignWidth) {
      SetCompactWidth();
    } else {
      SetFullWidth();
      pnlProizvodnja->setVisible(true);
    }
  } else if (held == kCtrlShift && key == Qt::Key_H) {
    btnHistoryClick();
  } else if (held == kShiftAlt && key == Qt::Key_D) {
    // The unlock button appears only while the calibration page's tab is visible.
    if (Page->isTabVisible(Page->indexOf(tabCalibration))) btnNivUXDebugUnlock->setVisible(true);
  }
}
