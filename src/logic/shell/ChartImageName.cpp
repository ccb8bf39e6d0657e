/*
 * Maps the save dialog's one-based filter index onto a table of suffixes and formats, with any
 * index outside 1 to ChartImageFilterCount falling back to the first entry. ChartImageTarget looks
 * for a known extension in the chosen name first and uses the selected filter only when none
 * matches.
 */
#include "logic/shell/ChartImageName.h"

#include <array>

namespace {

struct TImageType {
  const char *Suffix;
  TChartImageFormat Format;
};
constexpr std::array<TImageType, ChartImageFilterCount> ImageTypes{{
    {"png", TChartImageFormat::Png},
    {"bmp", TChartImageFormat::Bmp},
    {"wmf", TChartImageFormat::Wmf},
    {"emf", TChartImageFormat::Emf},
}};

const TImageType &TypeOfFilter(int filterIndex) {
  const bool known = filterIndex >= 1 && filterIndex <= ChartImageFilterCount;
  return ImageTypes[known ? filterIndex - 1 : 0];
}

}  // namespace

QString ChartImageSuffix(int filterIndex) { return QString::fromLatin1(TypeOfFilter(filterIndex).Suffix); }

TChartImageTarget ChartImageTarget(const QString &chosen, int filterIndex) {
  const qsizetype folderEnd = chosen.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
  // lastIndexOf gives -1 when nothing is found, so a name with no dot is never taken as having an
  // extension, and a dot in a folder name such as "dir.v2/chart" does not count either.
  const bool hasExtension = dot > folderEnd;
  if (hasExtension) {
    const QString extension = chosen.mid(dot + 1);
    for (const TImageType &type : ImageTypes)
      if (extension.compare(QLatin1String(type.Suffix), Qt::CaseInsensitive) == 0)
        return {chosen, type.Format};
  }
  const TImageType &selected = TypeOfFilter(filterIndex);
  const QString stem = hasExtension ? chosen.left(dot) : chosen;
  return {stem + QLatin1Char('.') + QLatin1String(selected.Suffix), selected.Format};
}
