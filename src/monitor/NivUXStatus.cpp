#include "app/Main.h"

bool TMainForm::NivUXStatusStep() { return true; }
