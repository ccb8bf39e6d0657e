#pragma once

#include <QColor>

// The indicator colours shared by every page.
namespace Colors {
inline const QColor Grey{0x80, 0x80, 0x80};        // bit clear
inline const QColor Orange{0xFF, 0xAA, 0x00};      // warning
inline const QColor Yellow{0xFF, 0xFF, 0x00};      // worth a look
inline const QColor Red{0xFF, 0x00, 0x00};         // error
inline const QColor LightRed{0xFF, 0x5B, 0x5B};    // multiturn error, failed operation
inline const QColor LightGreen{0xAE, 0xFF, 0xD7};  // successful operation
inline const QColor Silver{0xC0, 0xC0, 0xC0};      // status lamps before the first read
inline const QColor Magenta{0xFF, 0x00, 0xFF};
inline const QColor Navy{0x00, 0x00, 0x80};
inline const QColor White{0xFF, 0xFF, 0xFF};
inline const QColor CommDark{0x00, 0x44, 0x00};  // activity light, both phases
inline const QColor CommBright{0x00, 0xBB, 0x00};
inline const QColor StripOrange{0xFF, 0x80, 0x40};
inline const QColor LampGreen{0x00, 0xC1, 0x00};
inline const QColor Lime{0x00, 0xFF, 0x00};      // a good outcome
inline const QColor Green{0x00, 0x80, 0x00};     // a finished procedure
inline const QColor DiscDark{0x1F, 0x2A, 0x44};  // the emblem's code disc and the logo's name
}  // namespace Colors
