#include "app/Main.h"

void TMainForm::CreateTabEDS() {}
void TMainForm::btnReadEDSClick() {}
