#include "logic/monitor/StatusBits.h"

#include <span>

#include "logic/Colors.h"
#include "logic/EncoderTypes.h"

namespace {

// One bit of a NivUX status word. A shared lamp is also driven by another bit, so a
// clear bit leaves it alone instead of greying it.
struct NivUXBit {
  quint32 mask;
  NivUXLamp lamp;
  const QColor &whenSet;
  bool shared;
  const char *logLine;  // null: the bit is not logged
};

// Rows in log order.
const NivUXBit Family16Bits[] = {
    {0x8000, NivUXLamp::MultiturnErr, Colors::LightRed, false, nullptr},
    {0x4000, NivUXLamp::ClipADC, Colors::Red, false, "E: Clipping"},
    {0x2000, NivUXLamp::AmplitudaHi, Colors::Orange, false, "W: Signal High"},
    {0x1000, NivUXLamp::AsicReset, Colors::Red, false, "E: Sensor Reset"},
    {0x0800, NivUXLamp::SyncErr, Colors::Red, false, "E: Sync error"},
    {0x0400, NivUXLamp::NoOffsetTable, Colors::Red, false, nullptr},
    {0x0200, NivUXLamp::AError, Colors::Red, false, nullptr},
    {0x0100, NivUXLamp::AWarning, Colors::Orange, false, nullptr},
    {0x0040, NivUXLamp::AmplitudaWarn, Colors::Orange, false, "W: Signal low"},
    {0x0020, NivUXLamp::AmplitudaErr, Colors::Red, false, "E: Signal lost"},
    {0x0010, NivUXLamp::TemperaturaAsic, Colors::Orange, false, "W: Temperature"},
    {0x0008, NivUXLamp::Vref_out_of_range, Colors::Red, false, "E: Vref out of range"},
    {0x0002, NivUXLamp::InvalidPNcode, Colors::Red, false, "E: Invalid decoding"},
    {0x0001, NivUXLamp::SkokPozicije, Colors::Red, false, "E: Acceleration error"},
};

// Rows in the order they are applied and logged: the warning of a shared lamp comes
// before its error, so the error wins.
const NivUXBit Family3Bits[] = {
    {0x0400, NivUXLamp::SkokPozicije, Colors::Orange, true, "W: High Speed"},
    {0x4000, NivUXLamp::TemperaturaAsic, Colors::Orange, false, "W: Temperature"},
    {0x2000, NivUXLamp::AmplitudaWarn, Colors::Orange, false, "W: Signal Low"},
    {0x1000, NivUXLamp::AmplitudaHi, Colors::Orange, false, "W: Signal High"},
    {0x0800, NivUXLamp::InvalidPNcode, Colors::Orange, true, "W: Mag Pattern"},
    {0x0200, NivUXLamp::MultiturnErr, Colors::LightRed, false, "E: Multiturn"},
    {0x0100, NivUXLamp::SkokPozicije, Colors::Red, true, "E: Acceleration"},
    {0x0080, NivUXLamp::InvalidPNcode, Colors::Red, true, "E: Mag Pattern"},
    {0x0040, NivUXLamp::AmplitudaErr, Colors::Red, false, "E: Signal Lost"},
    {0x0020, NivUXLamp::ClipADC, Colors::Red, false, "E: Clipping"},
    {0x0010, NivUXLamp::SyncErr, Colors::Red, false, "E: System"},
    {0x0008, NivUXLamp::Vref_out_of_range, Colors::Red, false, "E: Power Supply"},
    {0x0004, NivUXLamp::NoOffsetTable, Colors::Red, false, "E: FactoryData"},
};

void Apply(std::span<const NivUXBit> bits, quint32 word, NivUXStatusView &view) {
  for (const NivUXBit &bit : bits) {
    auto &lamp = view.lamps[static_cast<int>(bit.lamp)];
    if (word & bit.mask) {
      lamp = bit.whenSet;
      if (bit.logLine) view.logLines << QString::fromLatin1(bit.logLine);
    } else if (!bit.shared) {
      lamp = Colors::Grey;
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

constexpr quint16 GeneralError = 0x0200;
constexpr quint16 GeneralWarning = 0x0100;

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

bool HasAll(quint16 word, quint16 mask) { return mask != 0 && (word & mask) == mask; }

struct BbmBit {
  quint8 mask;
  BbmLamp lamp;
  const QColor &whenSet;
};

const BbmBit BbmBits[] = {
    {0x40, BbmLamp::COMM_WNG, Colors::Orange},  {0x20, BbmLamp::POS_WNG, Colors::Orange},
    {0x10, BbmLamp::SPEED_ERR, Colors::Orange}, {0x08, BbmLamp::BAT_WNG, Colors::Orange},
    {0x04, BbmLamp::BAT_ERR, Colors::Red},      {0x02, BbmLamp::POS_ERR, Colors::Red},
    {0x01, BbmLamp::COMM_ERR, Colors::Red},
};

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

QString LampState(const QColor &color) {
  if (color == Colors::Grey) return QStringLiteral("off");
  if (color == Colors::Orange) return QStringLiteral("warning");
  if (color == Colors::Red || color == Colors::LightRed) return QStringLiteral("error");
  if (color == Colors::Lime || color == Colors::Green) return QStringLiteral("on");
  return QStringLiteral("unknown");
}

NivUXStatusView DecodeNivUXStatus(quint8 family, quint32 word) {
  NivUXStatusView view;
  if (family == FamilyNivUXBank2) {
    view.lamps[static_cast<int>(NivUXLamp::InvalidPNcode)] = Colors::Grey;
    view.lamps[static_cast<int>(NivUXLamp::SkokPozicije)] = Colors::Grey;
    Apply(Family3Bits, word & 0xFFFFu, view);
  } else {
    Apply(Family16Bits, word & 0xFFFFu, view);
  }
  return view;
}

std::array<QColor, DravoLampCount> DravoStatusColors(quint16 latched) {
  std::array<QColor, DravoLampCount> colors;
  for (const DravoRule &rule : DravoRules) {
    colors[static_cast<int>(rule.lamp)] = HasAll(latched, rule.redWhen)      ? Colors::Red
                                          : HasAll(latched, rule.orangeWhen) ? Colors::Orange
                                                                             : Colors::Grey;
  }
  return colors;
}

std::array<QColor, BbmLampCount> BbmColors(quint8 bbm) {
  std::array<QColor, BbmLampCount> colors;
  for (const BbmBit &bit : BbmBits)
    colors[static_cast<int>(bit.lamp)] = (bbm & bit.mask) ? bit.whenSet : Colors::Grey;
  return colors;
}
