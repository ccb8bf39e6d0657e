/*
 * Defines the NivUX configuration tab's creation method, which builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabNivUXConfig() {}
