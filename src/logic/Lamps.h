#pragma once

// What an indicator lamp says, apart from how a page paints it: the status decoders
// give a lamp's meaning, the window paints it in its colour and the command line names
// it in a word. A program that only reads lamps needs no colours, and so no Qt Gui.

#include <QColor>
#include <QString>

enum class TLamp : quint8 {
  Off,             // grey: the bit is clear
  Warning,         // orange
  Error,           // red
  MultiturnError,  // light red
  Good,            // lime: a good outcome, or a user error map in use
  Finished,        // green: a procedure has finished
};

// The lamp's colour on the pages (the constants of logic/Colors.h).
QColor LampColor(TLamp lamp);

// The lamp in one word: "off", "warning", "error" (both kinds), "on" (good, finished).
QString LampWord(TLamp lamp);
