/*
 * Defines TMainForm::CreateTabTest with an empty body, so the call builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabTest() {}
