#pragma once

// The window keeps its designed content size; on a screen smaller than that content
// (a 1366 x 768 laptop, a desktop scaled to 150 %) the window takes what the screen
// offers and its content scrolls.

#include <QSize>

// The size of a window showing content of the given size where available is the room
// the screen offers (its frame already taken off): the content's own size where it
// fits, otherwise the available size. A scroll bar that one direction needs takes its
// extent from the other.
QSize FitWindowSize(const QSize &content, const QSize &available, int scrollBarExtent);
