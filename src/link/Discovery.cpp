#include "app/Main.h"

void TMainForm::initTimerTimer() {}
