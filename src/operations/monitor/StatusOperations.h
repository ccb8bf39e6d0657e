#pragma once

// The live status reads of the maker's two families without a window: which registers
// the status pages read on every tick, and what they hold. The status pages show what
// these return; a production command line calls the same functions. Failures are
// worded into CommErrorText.

#include <QtGlobal>

// What one read of a NivUX encoder's status brings (families 1 to 3, and the ZT kind).
struct TNivUXStatusRead {
  quint32 Word = 0;         // the live status word, or the persistent one
  qint32 Temperature = 0;   // as the register holds it
  quint32 SignalLevel = 0;  // the register's value, as the page shows it
  float Velocity = 0.0f;
};

// Reads the status word (persistent: the persistent word, which the 16-bit families
// keep in bank 0, selected first unless it is selected) and the block of temperature,
// signal level and velocity. False at the first failed read.
bool ReadNivUXStatus(quint8 family, bool persistent, TNivUXStatusRead &read);

// What one read of a Dravo encoder's status brings.
struct TDravoStatusRead {
  quint16 Status = 0;
  qint16 TemperatureTenths = 0;  // tenths of a degree Celsius
  qint16 VelocityTenths = 0;     // tenths of a revolution per second
  qint32 SignalLevel = 0;
  quint8 Bbm = 0;  // the battery-buffered multiturn counter's status
};

// Reads status, temperature, velocity, signal level and the counter's status, one
// register read each. False at the first failed read.
bool ReadDravoStatus(TDravoStatusRead &read);
