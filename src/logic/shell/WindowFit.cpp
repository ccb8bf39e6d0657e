/*
 * Sizes a window to its content clipped to the available room. Scroll bars are settled in two
 * passes, because a horizontal bar's height can force a vertical bar, whose width then has to be
 * checked against the available width.
 */
#include "logic/shell/WindowFit.h"

#include <algorithm>

QSize FitWindowSize(const QSize &content, const QSize &available, int scrollBarExtent) {
  if (!available.isValid() || available.isEmpty()) return content;
  bool scrollsAcross = content.width() > available.width();
  const bool scrollsDown = content.height() + (scrollsAcross ? scrollBarExtent : 0) > available.height();
  scrollsAcross = content.width() + (scrollsDown ? scrollBarExtent : 0) > available.width();
  return {std::min(content.width() + (scrollsDown ? scrollBarExtent : 0), available.width()),
          std::min(content.height() + (scrollsAcross ? scrollBarExtent : 0), available.height())};
}
