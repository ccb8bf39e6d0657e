#pragma once

// Shared helpers of the window: waiting with the window alive and the clipboard,
// besides the text helpers that the link and the pure logic share.

#include "link/TextHelpers.h"

#include <QString>

// Lets the window process its messages until ms milliseconds have passed or the
// application is quitting; processes them at least once, even for 0.
void WaitMs(quint32 ms);

void CopyToClipboard(const QString &text);
