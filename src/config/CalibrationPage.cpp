/*
 * Defines the Calibration tab's creation method, which builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabCalibration() {}
