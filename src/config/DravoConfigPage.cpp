/*
 * Defines the Dravo configuration tab's creation method, which builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabDravoConfig() {}
