/*
 * Builds the Calibration page: the arc and timeout edits, the start button, the progress bar, a
 * group box of eleven status lamps with a result label placed in the lamp grid, and the Copy
 * button. Focusable controls are created first, so their creation order is the tab order; the
 * captions and lamps follow, and the lamps are parented to the group box. The layout stacks the
 * parameter rows, the start button, the bar, the group and the Copy button downward. The two
 * buttons are wired to btnAC_StartCalClick and btnCopySelfCalResultsClick.
 */
#include "logic/Colors.h"
#include "logic/config/SelfCalibration.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace PageParts;

// Page 9, "Calibration": the parameters, start and status of the encoder's
// self-calibration. The start is in CalibrationStart.cpp, the live status and the
// report in CalibrationStatus.cpp.
void TMainForm::CreateTabCalibration() {
  QWidget *page = tabCalibration;

  // Focusable controls in tab order; the status lamps take no focus.
  CREATE(edACAL_arc, page);
  CREATE(btnAC_StartCal, "Start calibration", page);
  CREATE(progBarCal, page);
  CREATE(GroupBox4, "Self-calibration status", page);
  CREATE(edACAL_timeout, page);
  CREATE(btnCopySelfCalResults, "Copy", page);

  CREATE(lbl_edACAL_arc, "Calibration arc length (deg)", page);
  CREATE(lbl_edACAL_timeout, "Calibration Timeout (sec)", page);
  CREATE(pnlAselfCalParamOutOfRange, SelfCalLampCaption(SelfCalLamp::ParamOutOfRange), GroupBox4);
  CREATE(pnlAselfCalFinished, SelfCalLampCaption(SelfCalLamp::Finished), GroupBox4);
  CREATE(pnlAselfCalOutOfRange, SelfCalLampCaption(SelfCalLamp::OutOfRange), GroupBox4);
  CREATE(pnlAselfCalTimeout, SelfCalLampCaption(SelfCalLamp::Timeout), GroupBox4);
  CREATE(pnlAselfCalSucessfull, SelfCalLampCaption(SelfCalLamp::Successful), GroupBox4);
  CREATE(pnlAselfCalNoCorrection, SelfCalLampCaption(SelfCalLamp::NoCorrection), GroupBox4);
  CREATE(pnlASelfCalUserErrMap, SelfCalLampCaption(SelfCalLamp::UserErrMap), GroupBox4);
  CREATE(lblAselfCalResult, "...", GroupBox4);
  CREATE(pnlASelfCalEncoderError, SelfCalLampCaption(SelfCalLamp::EncoderError), GroupBox4);
  CREATE(pnlASelfCalNumericalErr, SelfCalLampCaption(SelfCalLamp::NumericalErr), GroupBox4);
  CREATE(pnlASelfCalRadialDisp, SelfCalLampCaption(SelfCalLamp::RadialDisp), GroupBox4);
  CREATE(pnlASelfCalWriteErr, SelfCalLampCaption(SelfCalLamp::WriteErr), GroupBox4);

  for (QLineEdit *edit : {edACAL_arc, edACAL_timeout}) {
    styleValueEdit(edit);
    edit->setAlignment(Qt::AlignCenter);
    edit->setToolTip("Valid range: 180 to 360");
  }
  styleButton(btnAC_StartCal);
  styleButton(btnCopySelfCalResults);
  btnCopySelfCalResults->setToolTip("Copy Self-calibration results to Clipboard");
  // 0 to 100 is only the resting range: a start sets the maximum to the run's own ProgressMaximum,
  // and ForgetSelfCalibration puts 0 to 100 back.
  progBarCal->setRange(0, 100);
  progBarCal->setValue(0);
  progBarCal->setMinimumWidth(300);

  // The captions are longer than a standard lamp is wide.
  QGridLayout *lamps = layOutLamps(
      GroupBox4,
      {pnlAselfCalParamOutOfRange, pnlAselfCalFinished, pnlAselfCalOutOfRange, pnlAselfCalTimeout,
       pnlAselfCalSucessfull, pnlAselfCalNoCorrection, pnlASelfCalUserErrMap, pnlASelfCalEncoderError,
       pnlASelfCalNumericalErr, pnlASelfCalRadialDisp, pnlASelfCalWriteErr},
      2, Colors::Grey, 180);
  lblAselfCalResult->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblAselfCalResult->setMinimumWidth(260);
  // The result label goes in column 2 of the lamp grid and spans as many rows as that grid has at
  // this point, so it stands as one tall block beside the lamp rows; lamps added to the grid later
  // would fall outside its span.
  lamps->addWidget(lblAselfCalResult, 0, 2, lamps->rowCount(), 1);

  auto *grid = new QGridLayout(page);
  addRow(grid, lbl_edACAL_arc, edACAL_arc);
  addRow(grid, lbl_edACAL_timeout, edACAL_timeout);
  // Each rowCount() is taken after the previous add, so every widget lands in a fresh row under
  // the last one: the button, then the bar and the group box spanning three columns, then Copy.
  grid->addWidget(btnAC_StartCal, grid->rowCount(), 0, Qt::AlignLeft);
  grid->addWidget(progBarCal, grid->rowCount(), 0, 1, 3);
  grid->addWidget(GroupBox4, grid->rowCount(), 0, 1, 3);
  grid->addWidget(btnCopySelfCalResults, grid->rowCount(), 0, Qt::AlignLeft);
  pinTopLeft(grid);

  connect(btnAC_StartCal, &QPushButton::clicked, this, &TMainForm::btnAC_StartCalClick);
  connect(btnCopySelfCalResults, &QPushButton::clicked, this, &TMainForm::btnCopySelfCalResultsClick);
}
