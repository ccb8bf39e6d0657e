/*
 * Defines the NivUX Debug tab's creation method, which builds nothing.
 */
#include "app/Main.h"

void TMainForm::CreateTabNivUXDebug() {}
