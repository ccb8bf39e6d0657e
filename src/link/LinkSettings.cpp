/*
 * Defines the power, frequency and data-length handlers, which do nothing.
 */
#include "app/Main.h"

void TMainForm::rgEncoderPowerClick() {}
void TMainForm::seFrequencyChange() {}
void TMainForm::seDataLengthChange() {}
