#include "app/Main.h"

void TMainForm::CreateTabDravoStatus() {}
bool TMainForm::DravoStatusStep() { return true; }
