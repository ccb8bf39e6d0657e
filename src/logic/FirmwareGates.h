#pragma once

// The firmware builds (TEncoderSignature::KVT_FWverSVN) of a NivUX encoder of the
// older layouts from which, or up to which, it serves a feature: the one table every
// page and operation asks. Encoders with the bank-2 identification block serve all of
// them whatever their build.

#include <QtGlobal>

#include <limits>

struct TBuildRange {
  quint32 First = 0;
  quint32 Last = std::numeric_limits<quint32>::max();
  constexpr bool contains(quint32 build) const { return build >= First && build <= Last; }
};

namespace FirmwareGate {
// The write-protect register (bank 0 0x2E): read and shown from 1523 on; a new value
// is taken only up to 9572.
inline constexpr TBuildRange WriteProtectRead{1523};
inline constexpr TBuildRange WriteProtectWrite{1523, 9572};
inline constexpr TBuildRange MultiturnArc{2211};
// The self-calibration parameters of the configuration bank.
inline constexpr TBuildRange CalibrationArc{2589};
inline constexpr TBuildRange CalibrationTimeout{9568};
// The persistent status word and its clear command.
inline constexpr TBuildRange PersistentStatus{9568};
// QD115 encoders before this build keep the first air-gap coefficients and signal scale.
inline constexpr TBuildRange QD115NewAirGap{9860};
}  // namespace FirmwareGate
