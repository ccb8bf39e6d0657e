#pragma once

// The program's own logo and window icon, painted at run time: a code disc with
// the program's name beside it.

#include <QIcon>
#include <QPixmap>

QPixmap LumivatraLogo();
QIcon LumivatraIcon();
