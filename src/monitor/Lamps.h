#pragma once

#include "app/Widgets.h"

// Colours a status lamp. The status pages recolour every lamp on every tick; setting a
// palette restyles and repaints the widget even when the colour stays, so an unchanged
// lamp is left alone.
inline void ShowLamp(TPanel *lamp, const QColor &color) {
  if (lamp->color() != color) lamp->setColor(color);
}
