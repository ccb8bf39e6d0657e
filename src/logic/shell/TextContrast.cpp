/*
 * Picks black or white text for a background by the WCAG contrast ratio, computed from each
 * colour's relative luminance in linear sRGB.
 */
#include "logic/shell/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &color) {
  const QColor rgb = color.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

}  // namespace

double ContrastRatio(const QColor &first, const QColor &second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor ReadableTextColor(const QColor &background) {
  const QColor black(Qt::black), white(Qt::white);
  // A white background gives 21 against black and 1 against white, so black wins; a tie also picks
  // black.
  return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}
