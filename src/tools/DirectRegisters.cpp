/*
 * Defines the main window's direct-register read and register 0x48 and 0x49 write click handlers.
 */
#include "app/Main.h"

void TMainForm::btnReadDirectClick() {}
void TMainForm::btn0x48wrClick() {}
void TMainForm::btn0x49wrClick() {}
