/*
 * Turns encoder status words into lamp states and log lines for three status pages, each driven by
 * a table. A NivUX word is read through one of two bit tables chosen by family, and its rows are
 * applied in order. A Dravo word is read through rules that pair a red mask with an orange mask. A
 * BBM byte maps each bit to its own lamp. The caption tables are indexed by the lamp enums'
 * values, so their order follows those enums.
 */
#include "logic/monitor/StatusBits.h"

#include <span>

#include "logic/EncoderTypes.h"

namespace {

// One bit of a NivUX status word. A shared lamp is also driven by another bit, so a
// clear bit leaves it alone instead of greying it.
struct NivUXBit {
  quint32 mask;
  NivUXLamp lamp;
  TLamp whenSet;
  bool shared;
  // The text is added to the view's log lines each time the bit is set.
  const char *logLine;  // null: the bit is not logged
};

// Rows in log order.
const NivUXBit Family16Bits[] = {
    {0x8000, NivUXLamp::MultiturnErr, TLamp::MultiturnError, false, nullptr},
    {0x4000, NivUXLamp::ClipADC, TLamp::Error, false, "E: Clipping"},
    {0x2000, NivUXLamp::AmplitudaHi, TLamp::Warning, false, "W: Signal High"},
    {0x1000, NivUXLamp::AsicReset, TLamp::Error, false, "E: Sensor Reset"},
    {0x0800, NivUXLamp::SyncErr, TLamp::Error, false, "E: Sync error"},
    {0x0400, NivUXLamp::NoOffsetTable, TLamp::Error, false, nullptr},
    {0x0200, NivUXLamp::AError, TLamp::Error, false, nullptr},
    {0x0100, NivUXLamp::AWarning, TLamp::Warning, false, nullptr},
    {0x0040, NivUXLamp::AmplitudaWarn, TLamp::Warning, false, "W: Signal low"},
    {0x0020, NivUXLamp::AmplitudaErr, TLamp::Error, false, "E: Signal lost"},
    {0x0010, NivUXLamp::TemperaturaAsic, TLamp::Warning, false, "W: Temperature"},
    {0x0008, NivUXLamp::Vref_out_of_range, TLamp::Error, false, "E: Vref out of range"},
    {0x0002, NivUXLamp::InvalidPNcode, TLamp::Error, false, "E: Invalid decoding"},
    {0x0001, NivUXLamp::SkokPozicije, TLamp::Error, false, "E: Acceleration error"},
};

// Rows in the order they are applied and logged: the warning of a shared lamp comes
// before its error, so the error wins.
const NivUXBit Family3Bits[] = {
    {0x0400, NivUXLamp::SkokPozicije, TLamp::Warning, true, "W: High Speed"},
    {0x4000, NivUXLamp::TemperaturaAsic, TLamp::Warning, false, "W: Temperature"},
    {0x2000, NivUXLamp::AmplitudaWarn, TLamp::Warning, false, "W: Signal Low"},
    {0x1000, NivUXLamp::AmplitudaHi, TLamp::Warning, false, "W: Signal High"},
    {0x0800, NivUXLamp::InvalidPNcode, TLamp::Warning, true, "W: Mag Pattern"},
    {0x0200, NivUXLamp::MultiturnErr, TLamp::MultiturnError, false, "E: Multiturn"},
    {0x0100, NivUXLamp::SkokPozicije, TLamp::Error, true, "E: Acceleration"},
    {0x0080, NivUXLamp::InvalidPNcode, TLamp::Error, true, "E: Mag Pattern"},
    {0x0040, NivUXLamp::AmplitudaErr, TLamp::Error, false, "E: Signal Lost"},
    {0x0020, NivUXLamp::ClipADC, TLamp::Error, false, "E: Clipping"},
    {0x0010, NivUXLamp::SyncErr, TLamp::Error, false, "E: System"},
    {0x0008, NivUXLamp::Vref_out_of_range, TLamp::Error, false, "E: Power Supply"},
    {0x0004, NivUXLamp::NoOffsetTable, TLamp::Error, false, "E: FactoryData"},
};

// A later row overwrites an earlier row's setting of the same lamp. With Family3 word 0x0880,
// InvalidPNcode turns Warning and then Error, and both "Mag Pattern" lines are logged. With 0x0800
// alone, the clear shared error row leaves the Warning in place.
void Apply(std::span<const NivUXBit> bits, quint32 word, NivUXStatusView &view) {
  for (const NivUXBit &bit : bits) {
    auto &lamp = view.lamps[static_cast<int>(bit.lamp)];
    if (word & bit.mask) {
      lamp = bit.whenSet;
      if (bit.logLine) view.logLines << QString::fromLatin1(bit.logLine);
    } else if (!bit.shared) {
      lamp = TLamp::Off;
    }
  }
}

// A Dravo lamp is red when all bits of redWhen are set, else orange when all bits of
// orangeWhen are; a zero mask never matches.
struct DravoRule {
  DravoLamp lamp;
  quint16 redWhen;
  quint16 orangeWhen;
};

// The general error and warning bits are combined with the specific bits in the rules below, so a
// specific lamp lights only together with one of them.
constexpr quint16 GeneralError = 0x0200;
constexpr quint16 GeneralWarning = 0x0100;

// SignalHigh with 0x0280 latched is red and with 0x0180 orange. With 0x0080 alone it is off.
constexpr DravoRule DravoRules[] = {
    {DravoLamp::Angle, 0x2000, 0},
    {DravoLamp::Safety, 0x1000, 0},
    {DravoLamp::Error, GeneralError, 0},
    {DravoLamp::Warning, 0, GeneralWarning},
    {DravoLamp::SignalHigh, 0x0080 | GeneralError, 0x0080 | GeneralWarning},
    {DravoLamp::SignalLow, 0x0040 | GeneralError, 0x0040 | GeneralWarning},
    {DravoLamp::Temperature, 0, 0x0020},
    {DravoLamp::Speed, 0, 0x0010},
    {DravoLamp::Multiturn, 0x0008 | GeneralError, 0x0008 | GeneralWarning},
};

// Without the zero test, a zero mask would match every word, since word & 0 equals 0.
bool HasAll(quint16 word, quint16 mask) { return mask != 0 && (word & mask) == mask; }

struct BbmBit {
  quint8 mask;
  BbmLamp lamp;
  TLamp whenSet;
};

const BbmBit BbmBits[] = {
    {0x40, BbmLamp::COMM_WNG, TLamp::Warning},  {0x20, BbmLamp::POS_WNG, TLamp::Warning},
    {0x10, BbmLamp::SPEED_ERR, TLamp::Warning}, {0x08, BbmLamp::BAT_WNG, TLamp::Warning},
    {0x04, BbmLamp::BAT_ERR, TLamp::Error},     {0x02, BbmLamp::POS_ERR, TLamp::Error},
    {0x01, BbmLamp::COMM_ERR, TLamp::Error},
};

// Indexed by the NivUXLamp value, so each position must follow that enum's order.
const char *const NivUXCaptions[NivUXLampCount] = {
    "Ext Magn Field", "Signal Low",  "No Calibration", "Wrong Reading", "Error",
    "Warning",        "Temerature",  "Sensor Err",     "Multiturn Err", "Acc err/ Speed",
    "Supply Err",     "Sensor Init", "Signal Lost",    "Signal High",
};

const char *const DravoCaptions[DravoLampCount] = {
    "Signal Low",    "Safety comp.", "Error",        "Warning",     "Temerature",
    "Multiturn Err", "Speed",        "Acceleration", "Signal High",
};

const char *const BbmCaptions[BbmLampCount] = {"BAT_ERR", "POS_ERR",  "COMM_WNG", "SPEED_ERR",
                                               "BAT_WNG", "COMM_ERR", "POS_WNG"};

}  // namespace

QString NivUXLampCaption(NivUXLamp lamp) {
  return QString::fromLatin1(NivUXCaptions[static_cast<int>(lamp)]);
}

QString DravoLampCaption(DravoLamp lamp) {
  return QString::fromLatin1(DravoCaptions[static_cast<int>(lamp)]);
}

QString BbmLampCaption(BbmLamp lamp) { return QString::fromLatin1(BbmCaptions[static_cast<int>(lamp)]); }

// Only the low 16 bits of the word are read.
NivUXStatusView DecodeNivUXStatus(quint8 family, quint32 word) {
  NivUXStatusView view;
  // Shared rows never turn their lamp Off. These two lamps therefore start Off here, and a word
  // with neither of their bits leaves them Off.
  if (family == FamilyNivUXBank2) {
    view.lamps[static_cast<int>(NivUXLamp::InvalidPNcode)] = TLamp::Off;
    view.lamps[static_cast<int>(NivUXLamp::SkokPozicije)] = TLamp::Off;
    Apply(Family3Bits, word & 0xFFFFu, view);
  } else {
    // This table has no shared rows, so every row sets its lamp on each call.
    Apply(Family16Bits, word & 0xFFFFu, view);
  }
  return view;
}

// A lamp without a rule keeps its value-initialized state. A rule's red test comes first, so
// orange shows only when the red mask is not fully set.
std::array<TLamp, DravoLampCount> DravoStatusLamps(quint16 latched) {
  std::array<TLamp, DravoLampCount> lamps{};
  for (const DravoRule &rule : DravoRules) {
    lamps[static_cast<int>(rule.lamp)] = HasAll(latched, rule.redWhen)      ? TLamp::Error
                                         : HasAll(latched, rule.orangeWhen) ? TLamp::Warning
                                                                            : TLamp::Off;
  }
  return lamps;
}

// Each bit drives its own lamp, so the order of the rows does not matter.
std::array<TLamp, BbmLampCount> BbmLamps(quint8 bbm) {
  std::array<TLamp, BbmLampCount> lamps{};
  for (const BbmBit &bit : BbmBits)
    lamps[static_cast<int>(bit.lamp)] = (bbm & bit.mask) ? bit.whenSet : TLamp::Off;
  return lamps;
}
