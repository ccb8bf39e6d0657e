#pragma once

// Which file a chart image is saved to and in which format, from the name chosen in the
// save dialog and the file type selected there.

#include <QString>

enum class TChartImageFormat { Png, Bmp, Wmf, Emf };

// The file types of the save dialog, in the order of its filter (index 1 to 4).
inline constexpr int ChartImageFilterCount = 4;
// The extension of the dialog's file type filterIndex, without the dot ("png").
QString ChartImageSuffix(int filterIndex);

struct TChartImageTarget {
  QString FileName;
  TChartImageFormat Format = TChartImageFormat::Png;
};

// A name whose extension is ".png", ".bmp", ".wmf" or ".emf" in any case keeps it and
// its format, whatever file type is selected; any other name gets the extension of the
// selected file type in place of its own (or added, when it has none). The extension
// is the name part from its last dot on.
TChartImageTarget ChartImageTarget(const QString &chosen, int filterIndex);
