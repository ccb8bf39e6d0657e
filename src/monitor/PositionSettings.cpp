/*
 * Defines the position settings handlers of TMainForm with empty bodies, so each returns at once.
 */
#include "app/Main.h"

void TMainForm::sePosMTlenChange() {}
void TMainForm::sePosSTlenChange() {}
void TMainForm::seNominatorChange() {}
void TMainForm::cbLogErrorsPosClick() {}
void TMainForm::cbLogCommsClick() {}
