/*
 * Defines TMainForm::LoopTimerTimer with an empty body, so each timer tick does nothing.
 */
#include "app/Main.h"

void TMainForm::LoopTimerTimer() {}
