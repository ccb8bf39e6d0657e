#pragma once

// Headless demonstration: waits until the window shows an identified encoder (or the
// time is up), saves the window as a PNG file and ends the program. The exit code is
// 0 when an encoder was shown, 1 when the file could not be written and 2 when the
// time ran out first (the picture is saved anyway).

#include <QString>

class TMainForm;

void SaveScreenshotWhenReady(TMainForm *window, const QString &file, int quitAfterMs);
