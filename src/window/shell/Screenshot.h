#pragma once

// Headless demonstration: waits until the window shows an identified encoder (or the
// time is up), saves the window as a PNG file and ends the program. The exit code is
// 0 when an encoder was shown and 1 when the file could not be written; when the time
// ran out first (the picture is saved anyway), 2 when an interface answered but no
// encoder was identified and 3 when no interface answered at all.

#include <QString>

class TMainForm;

void SaveScreenshotWhenReady(TMainForm *window, const QString &file, int quitAfterMs);
