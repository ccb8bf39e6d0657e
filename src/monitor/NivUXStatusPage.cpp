#include "app/Main.h"

void TMainForm::CreateTabNivUXStatus() {}
void TMainForm::cbAinstallDrawClick() {}
void TMainForm::btnAinstallClearClick() {}
void TMainForm::btnACopyClipboardClick() {}
void TMainForm::lblNivUXairGapDblClick() {}
void TMainForm::cbNivUXShowPersistentStatusClick() {}
void TMainForm::btnNivUXClearPersistentStatusClick() {}
void TMainForm::cbLogErrorsNivuxStatusClick() {}
