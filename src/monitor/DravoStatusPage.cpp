/*
 * Defines TMainForm::CreateTabDravoStatus with an empty body, so the call builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabDravoStatus() {}
