/*
 * Defines TMainForm::CreateTabPosition with an empty body, so the call builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabPosition() {}
