/*
 * Defines TMainForm::DravoStatusStep as a step that always reports true without any exchange.
 */
#include "app/Main.h"

bool TMainForm::DravoStatusStep() { return true; }
