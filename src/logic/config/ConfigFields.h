#pragma once

// The texts of the configuration edits checked before anything is written: each
// field's text is parsed once (decimal, or hexadecimal after "0x"), in 64 bits, and
// that value is checked and written. A bad field stops the whole write before its
// first register, with a message that names the field.

#include "logic/config/ConfigRegisters.h"

#include <QString>
#include <optional>

// One field's text for a register of width bytes. An empty text gives no value and no
// error (the register is left alone); a text that is not a number, or a number that
// does not fit the register, gives the message to show.
struct TFieldInput {
  std::optional<quint64> Value;
  QString Error;  // empty when the text is usable
};
TFieldInput ParseFieldText(const QString &caption, const QString &text, int width);

// ParseFieldText for a field whose values run from minimum to maximum. A text of
// digits is a number whatever its sign and length: one outside, negative ones and
// ones beyond 64 bits included, is out of range, with the caption and the range named.
TFieldInput ParseBoundedFieldText(const QString &caption, const QString &text, qint64 minimum,
                                  qint64 maximum);

// The fields the configuration write writes for the layout and firmware, from their
// edits' texts; the position offset must also lie in 0 to 2^singleturnBits - 1.
struct TConfigInput {
  TConfigValues Values;
  QString Error;  // the first field's message; nothing may be written when set
};
TConfigInput ParseConfigurationTexts(TConfigLayout layout, const TConfigGates &gates,
                                     const TConfigTexts &texts, int singleturnBits);

// What makes values unfit to be written, whatever their source (typed, or read and
// changed by a tool): the position offset must lie in 0 to 2^singleturnBits - 1.
// Empty when they may be written.
QString ConfigValuesError(const TConfigValues &values, int singleturnBits);

// The largest zero position of a singleturn resolution: 2^bits - 1 (bits up to 64).
quint64 MaxZeroPosition(int singleturnBits);
