#include "app/Main.h"

// Defines the main window's step that builds the direct-register page, called by its constructor.
void TMainForm::CreateTabRegDirect() {}
