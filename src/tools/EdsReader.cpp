#include "app/Main.h"

void TMainForm::btnReadEDSClick() {}
