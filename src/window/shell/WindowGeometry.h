#pragma once

// Where the window's top-level regions sit at the window's design size. The window is
// fixed-size, so its compact and collapsed sizes are exact numbers derived from these
// rectangles; on a smaller screen the pages give way and scroll.

#include <QRect>
#include <QSize>

namespace WindowGeometry {

inline constexpr int Margin = 8;
inline constexpr int ColumnGap = 14;  // between the page control and the right-hand column
inline constexpr int PageWidth = 780;
inline constexpr int PageHeight = 560;
inline constexpr int RightColumnWidth = 300;
inline constexpr int ProductionPanelHeight = 120;

inline constexpr int RightColumnLeft = Margin + PageWidth + ColumnGap;
inline constexpr int FullWidth = RightColumnLeft + RightColumnWidth + Margin;

// The header has room for three lines of reasons while no interface answers.
inline constexpr QRect HeaderRect{0, 0, FullWidth, 100};
inline constexpr QRect OrangeStripRect{0, HeaderRect.bottom() + 1, FullWidth, 6};
inline constexpr QRect PositionStripRect{Margin, OrangeStripRect.bottom() + 1, PageWidth, 56};
inline constexpr QRect PageRect{Margin, PositionStripRect.bottom() + 1, PageWidth, PageHeight};
inline constexpr QRect ProductionPanelRect{RightColumnLeft, PositionStripRect.top(), RightColumnWidth,
                                           ProductionPanelHeight};
inline constexpr QRect LogMemoRect{RightColumnLeft, ProductionPanelRect.bottom() + 1 + 6, RightColumnWidth,
                                   PageRect.bottom() - ProductionPanelRect.bottom() - 6};

inline constexpr QSize DesignSize{FullWidth, PageRect.bottom() + 1 + Margin};

// The position strip's two lamps with their spacing, and the narrowest strip that
// still shows a position beside them.
inline constexpr int PositionStripLampsWidth = 2 * 110 + 40;
inline constexpr int PositionStripMinimumWidth = PositionStripLampsWidth + 200;

}  // namespace WindowGeometry
