/*
 * Defines the main window's step that builds the EDS page, called by its constructor.
 */
#include "app/Main.h"

void TMainForm::CreateTabEDS() {}
