/*
 * Builds the Dravo Status page: five value panels with their labels, two lamp groups, a
 * signal-level bar, and the air-gap and serial labels, then lays them out. Controls are created in
 * tab order. The lamps of each group are created in the order of the member-pointer tables that
 * DravoStatusStep uses to colour them. The bar's container, its background and the bar itself have
 * fixed sizes, so the status step can place the bar with plain arithmetic from the background's
 * geometry. This must run before DravoStatusStep first touches any of these members.
 */
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace PageParts;

namespace {
// The signal-level bar stands on the bottom edge of its background and grows
// upwards; the status step resizes it, so both keep fixed geometry.
constexpr int kLevelBackgroundWidth = 16;
// The status step reads the background's height from its geometry, so changing this also changes
// the bar's full scale.
constexpr int kLevelBackgroundHeight = 141;
constexpr int kLevelBarWidth = 9;
// Starting at height 0, the bar stays invisible until the first status step.
constexpr int kInitialLevelHeight = 0;
}  // namespace

// Page 12, "Dravo Status": the live status of a family Dravo encoder and of its
// battery-buffered multiturn counter.
void TMainForm::CreateTabDravoStatus() {
  QWidget *page = tabDravoStatus;

  // Focusable containers in tab order; the panels and lamps take no focus.
  CREATE(pnlDravoStatus, "", page);
  CREATE(pnlDravoVelocity, "", page);
  CREATE(pnlDravoTemp, "", page);
  CREATE(pnlDravoSignalLvl, "", page);
  CREATE(GroupBox5, " Encoder Status ", page);
  CREATE(pnlDravoBBMstatus, "", page);
  CREATE(GroupBox6, " BBM Multiturn Status ", page);

  CREATE(Label33, "Status bits", page);
  CREATE(Label35, "Velocity", page);
  CREATE(Label34, "Temperature", page);
  CREATE(Label36, "Signal Level", page);
  CREATE(Label37, "BBM multiturn status", page);
  CREATE(lblDravoSerial, "...", page);
  CREATE(lblDravoAirGap, "...", page);
  // All five value panels get the same fixed size, so their column keeps one width.
  for (TPanel *panel : {pnlDravoStatus, pnlDravoVelocity, pnlDravoTemp, pnlDravoSignalLvl, pnlDravoBBMstatus})
    fixLiveSize(panel, 130, 22);
  // The air-gap text is computed from TipMagnetaDravo, while this tooltip names a 12 mm magnet.
  lblDravoAirGap->setToolTip("Valid for 12 mm magnet");
  setPointSize(lblDravoAirGap, 11);
  fixLiveSize(lblDravoAirGap, 370, 22);

  // These lamps are created in the same order as DravoLampPanels, and layOutLamps receives them in
  // that order too.
  CREATE(pnlOSignalLow, "Signal Low", GroupBox5);
  CREATE(pnlOSafety, "Safety comp.", GroupBox5);
  CREATE(pnlOError, "Error", GroupBox5);
  CREATE(pnlOWarning, "Warning", GroupBox5);
  CREATE(pnlOTemperature, "Temerature", GroupBox5);
  CREATE(pnlOmultiturn, "Multiturn Err", GroupBox5);
  CREATE(pnlOSpeed, "Speed", GroupBox5);
  CREATE(pnlOAngle, "Acceleration", GroupBox5);
  CREATE(pnlOSignalHigh, "Signal High", GroupBox5);
  pnlOSafety->setToolTip("Redundacy deviation > 20°");
  pnlOError->setToolTip("General Error");
  pnlOWarning->setToolTip("General Warning");
  pnlOAngle->setToolTip("position has changed for > 20° in 20 µsec");
  setPointSize(pnlOError, 9, true);
  setPointSize(pnlOWarning, 9, true);
  layOutLamps(GroupBox5,
              {pnlOSignalLow, pnlOSafety, pnlOError, pnlOWarning, pnlOTemperature, pnlOmultiturn, pnlOSpeed,
               pnlOAngle, pnlOSignalHigh},
              3, Colors::Silver);

  // These lamps are created in the order of BbmLampPanels.
  CREATE(pnlObbmBAT_ERR, "BAT_ERR", GroupBox6);
  CREATE(pnlObbmPOS_ERR, "POS_ERR", GroupBox6);
  CREATE(pnlObbmCOMM_WNG, "COMM_WNG", GroupBox6);
  CREATE(pnlObbmSPEED_ERR, "SPEED_ERR", GroupBox6);
  CREATE(pnlObbmBAT_WNG, "BAT_WNG", GroupBox6);
  CREATE(pnlObbmCOMM_ERR, "COMM_ERR", GroupBox6);
  CREATE(pnlObbmPOS_WNG, "POS_WNG", GroupBox6);
  pnlObbmBAT_ERR->setToolTip("Battery voltage is below required level.");
  pnlObbmPOS_ERR->setToolTip("General error in position.");
  pnlObbmCOMM_WNG->setToolTip("Communication error occured during regular status checking.");
  pnlObbmSPEED_ERR->setToolTip(
      "Encoder’s position changed during initialization. This could cause an error at writing a new MT "
      "counter "
      "value.");
  pnlObbmBAT_WNG->setToolTip("Battery voltage is near minimum level.");
  pnlObbmCOMM_ERR->setToolTip(
      "Error at internal encoder communication. The cause for this could be physical damage on the "
      "communication "
      "lines or irregular intialization procedure.");
  pnlObbmPOS_WNG->setToolTip(
      "Multiturn value is checked at a regular interval. Error was detected during this check. See POS_ERR. "
      "Position is still valid but it won’t be anymore on the next power on.");
  layOutLamps(GroupBox6,
              {pnlObbmBAT_ERR, pnlObbmPOS_ERR, pnlObbmCOMM_WNG, pnlObbmSPEED_ERR, pnlObbmBAT_WNG,
               pnlObbmCOMM_ERR, pnlObbmPOS_WNG},
              3, Colors::Silver);

  // The container holds the background and the bar as plain children, with no layout, so
  // setGeometry in the status step is not undone.
  auto *level = new QWidget(page);
  level->setFixedSize(kLevelBackgroundWidth, kLevelBackgroundHeight);
  CREATE(shOBgSignal, level);
  // The background fills its container exactly, so its bottom edge is the container's bottom edge,
  // at y 141.
  shOBgSignal->setGeometry(0, 0, kLevelBackgroundWidth, kLevelBackgroundHeight);
  CREATE(shOSignalLevel, level);
  shOSignalLevel->setBrushColor(Colors::LampGreen);
  shOSignalLevel->setPenColor(QColor());
  // The bar is centred horizontally at (16 - 9) / 2 = 3 by integer division, and its top starts at
  // the bottom edge, y 141.
  shOSignalLevel->setGeometry((kLevelBackgroundWidth - kLevelBarWidth) / 2,
                              kLevelBackgroundHeight - kInitialLevelHeight, kLevelBarWidth,
                              kInitialLevelHeight);

  auto *values = new QGridLayout;
  addRow(values, Label33, pnlDravoStatus);
  addRow(values, Label35, pnlDravoVelocity);
  addRow(values, Label34, pnlDravoTemp);
  addRow(values, Label36, pnlDravoSignalLvl);
  addRow(values, Label37, pnlDravoBBMstatus);
  // rowCount is read before the bar is added, so the bar spans exactly the rows the labels and
  // panels already fill, in column 2.
  values->addWidget(level, 0, 2, values->rowCount(), 1, Qt::AlignTop);
  // Adding the bar leaves rowCount as it was, so the air-gap label takes the next row, and the
  // serial label the row after it, each across all three columns.
  values->addWidget(lblDravoAirGap, values->rowCount(), 0, 1, 3);
  values->addWidget(lblDravoSerial, values->rowCount(), 0, 1, 3);

  auto *groups = new QVBoxLayout;
  groups->addWidget(GroupBox5);
  groups->addWidget(GroupBox6);

  // Values go on the left and the lamp groups on the right, both held to the top.
  auto *grid = new QGridLayout(page);
  grid->addLayout(values, 0, 0, Qt::AlignTop);
  grid->addLayout(groups, 0, 1, Qt::AlignTop);
  pinTopLeft(grid);
}
