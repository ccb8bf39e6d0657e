#include "app/Main.h"

void TMainForm::CreateTabNivUXErrorMap() {}
