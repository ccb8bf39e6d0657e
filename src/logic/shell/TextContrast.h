#pragma once

// Text that stays readable on a fixed background colour whatever the desktop's theme:
// a dark theme's light text on the white header or a mint status label is unreadable.

#include <QColor>

// The contrast ratio of two colours (WCAG 2): from 1 for equal colours to 21 for black
// on white.
double ContrastRatio(const QColor &first, const QColor &second);

// Black or white, whichever stands out more on the background.
QColor ReadableTextColor(const QColor &background);
