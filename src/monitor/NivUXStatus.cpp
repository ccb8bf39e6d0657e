/*
 * Defines the NivUX status step, which always returns true, and its page handlers with empty
 * bodies, so each returns at once.
 */
#include "app/Main.h"

bool TMainForm::NivUXStatusStep() { return true; }
void TMainForm::cbLogErrorsNivuxStatusClick() {}
void TMainForm::cbNivUXShowPersistentStatusClick() {}
void TMainForm::btnNivUXClearPersistentStatusClick() {}
void TMainForm::lblNivUXairGapDblClick() {}
