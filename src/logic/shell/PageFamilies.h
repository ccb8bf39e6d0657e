#pragma once

// Which encoder families a family page serves, and what such a page says instead of
// decoding an encoder it was not made for (every page shows after Ctrl+Shift+A).

#include <QString>

enum class TPageFamilies {
  NivUX,         // the three NivUX families: error map, debug view
  NivUXOrZT,     // the NivUX status and configuration pages, which the ZT kind shares
  NivUXOrDravo,  // the self-calibration
  Dravo,         // the Dravo status and configuration pages
};

bool PageServesFamily(TPageFamilies page, quint8 family);

// The family as the pages name it: "NivUX", "Dravo", "ZT", "device ID", "not identified".
QString EncoderFamilyName(quint8 family);

// "This page is for <families> encoders; the connected encoder is <part> (<family>)."
QString ForeignPageText(TPageFamilies page, const QString &partNumber, quint8 family);
