/*
 * Decides which encoder families a family page serves and names families for the pages;
 * ForeignPageText joins the page's served families, the part number and EncoderFamilyName into the
 * text shown when PageServesFamily fails.
 */
#include "logic/shell/PageFamilies.h"

#include "logic/EncoderTypes.h"

bool PageServesFamily(TPageFamilies page, quint8 family) {
  switch (page) {
    case TPageFamilies::NivUX:
      return IsNivUXFamily(family);
    case TPageFamilies::NivUXOrZT:
      return IsNivUXFamily(family) || family == FamilyZT;
    case TPageFamilies::NivUXOrDravo:
      return IsNivUXFamily(family) || family == FamilyDravo;
    case TPageFamilies::Dravo:
      return family == FamilyDravo;
  }
  // Reached only by a value outside the four enumerators, which then serves no family.
  return false;
}

QString EncoderFamilyName(quint8 family) {
  if (IsNivUXFamily(family)) return QStringLiteral("NivUX");
  switch (family) {
    case FamilyDravo:
      return QStringLiteral("Dravo");
    case FamilyZT:
      return QStringLiteral("ZT");
    case FamilyDeviceId:
      return QStringLiteral("device ID");
    default:
      return QStringLiteral("not identified");
  }
}

QString ForeignPageText(TPageFamilies page, const QString &partNumber, quint8 family) {
  // Indexed by the enum's value, so its order must follow the declaration of TPageFamilies.
  static const char *const Served[] = {"NivUX", "NivUX or ZT", "NivUX or Dravo", "Dravo"};
  const QString part =
      partNumber.trimmed().isEmpty() ? QStringLiteral("one without a part number") : partNumber.trimmed();
  return QStringLiteral("This page is for %1 encoders; the connected encoder is %2 (%3).")
      .arg(QLatin1String(Served[int(page)]), part, EncoderFamilyName(family));
}
