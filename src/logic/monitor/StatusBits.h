#pragma once

// The status words of the family NivUX and Dravo encoders turned into lamps and log
// lines, free of the window so that every bit can be checked on its own.

#include "logic/Lamps.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The fourteen lamps of the NivUX status group, in the group's tab order.
enum class NivUXLamp {
  ClipADC,
  AmplitudaWarn,
  NoOffsetTable,
  InvalidPNcode,
  AError,
  AWarning,
  TemperaturaAsic,
  SyncErr,
  MultiturnErr,
  SkokPozicije,
  Vref_out_of_range,
  AsicReset,
  AmplitudaErr,
  AmplitudaHi,
};
inline constexpr int NivUXLampCount = 14;

struct NivUXStatusView {
  // What each lamp shows; nullopt leaves the lamp as it is (family 3 does not drive
  // AsicReset, AError and AWarning).
  std::array<std::optional<TLamp>, NivUXLampCount> lamps;
  // The log lines of the bits that are set, in the order they are logged.
  QStringList logLines;
};

// Family 3 has its own 32-bit layout, of which the low 16 bits are used; every other
// family shares the 16-bit layout.
NivUXStatusView DecodeNivUXStatus(quint8 family, quint32 word);

// The nine lamps of the Dravo encoder status group, in tab order.
enum class DravoLamp { SignalLow, Safety, Error, Warning, Temperature, Multiturn, Speed, Angle, SignalHigh };
inline constexpr int DravoLampCount = 9;

// The lamps of the latched status word: a cause bit lights as an error under the
// general error bit and as a warning under the general warning bit only.
std::array<TLamp, DravoLampCount> DravoStatusLamps(quint16 latched);

// The seven lamps of the battery-buffered multiturn counter, in tab order.
enum class BbmLamp { BAT_ERR, POS_ERR, COMM_WNG, SPEED_ERR, BAT_WNG, COMM_ERR, POS_WNG };
inline constexpr int BbmLampCount = 7;

std::array<TLamp, BbmLampCount> BbmLamps(quint8 bbm);

// The captions of the lamps, as the status pages label them.
QString NivUXLampCaption(NivUXLamp lamp);
QString DravoLampCaption(DravoLamp lamp);
QString BbmLampCaption(BbmLamp lamp);
