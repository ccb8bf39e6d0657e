/*
 * Defines the air-gap chart members of TMainForm with empty bodies, so each returns at once.
 */
#include "app/Main.h"

void TMainForm::CreateAirGapSeries() {}
void TMainForm::cbAinstallDrawClick() {}
void TMainForm::btnAinstallClearClick() {}
void TMainForm::btnACopyClipboardClick() {}
