/*
 * Translates a TLamp into its page colour and its one-word name.
 */
#include "logic/Lamps.h"

#include "logic/Colors.h"

QColor LampColor(TLamp lamp) {
  switch (lamp) {
    case TLamp::Off:
      return Colors::Grey;
    case TLamp::Warning:
      return Colors::Orange;
    case TLamp::Error:
      return Colors::Red;
    case TLamp::MultiturnError:
      return Colors::LightRed;
    case TLamp::Good:
      return Colors::Lime;
    case TLamp::Finished:
      return Colors::Green;
  }
  // Reached only by a value outside the enumerators, which is then painted as Off.
  return Colors::Grey;
}

QString LampWord(TLamp lamp) {
  switch (lamp) {
    case TLamp::Off:
      return QStringLiteral("off");
    case TLamp::Warning:
      return QStringLiteral("warning");
    case TLamp::Error:
    case TLamp::MultiturnError:
      return QStringLiteral("error");
    case TLamp::Good:
    case TLamp::Finished:
      return QStringLiteral("on");
  }
  // Such a value has no word and gives an empty string.
  return {};
}
