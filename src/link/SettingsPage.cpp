/*
 * Defines TMainForm's settings-tab builder, which adds nothing to the tab.
 */
#include "app/Main.h"

void TMainForm::CreateTabSettings() {}
