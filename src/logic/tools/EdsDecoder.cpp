/*
 * Turns a data-sheet bank into captioned text lines through tables of fields, each naming its byte
 * span, caption, unit and how the value is shown. Lines walks a table, reads each field big-endian
 * with Value, formats it with ValueText and joins the lines with CR LF. The checksum,
 * singleturn-length and profile-bank checks are separate small tests on the same 64-byte bank.
 */
#include "logic/tools/EdsDecoder.h"

#include <algorithm>
#include <numeric>
#include <span>

#include "logic/TextHelpers.h"

namespace {

// How a field's integer becomes text; ValueText has one case for each kind.
enum class Shown { Value, Scaled, ClockMHz, CrcPoly, HalfValue, Kelvin, HexBytes };

// One line of a data-sheet part: bytes first .. first + size - 1, most significant first.
struct Field {
  int first;
  int size;
  const char *caption;
  Shown shown = Shown::Value;
  const char *unit = "";
  double factor = 1.0;
  bool skipWhenZero = false;
};

// Big-endian: bytes 0x01 and 0x2C at first and first + 1 give 0x012C = 300; a 4-byte field fills
// all 32 bits.
quint32 Value(const TBiSS_bank &bank, const Field &field) {
  quint32 value = 0;
  for (int i = 0; i < field.size; ++i) value = (value << 8) | bank[field.first + i];
  return value;
}

QString Hex(quint32 value, int minimumDigits) {
  return QString::number(value, 16).toUpper().rightJustified(minimumDigits, QLatin1Char('0'));
}

QString ValueText(const TBiSS_bank &bank, const Field &field) {
  const quint32 value = Value(bank, field);
  switch (field.shown) {
    case Shown::Value:
      return QString::number(value);
    case Shown::Scaled:
      return FormatNumber(value * field.factor, 4, 2);
    // The field is the clock period in ns; 0 gives no frequency.
    case Shown::ClockMHz:
      // A period of 20 gives 1000 / 20 = 50.
      return value == 0 ? QStringLiteral("n/a") : FormatNumber(1000.0 / value, 4, 2);
    case Shown::CrcPoly:
      // The stored value is doubled plus one: a field of 0x03 shows as 07 after the caption's 0x.
      return Hex(value * 2u + 1u, 2);  // wraps in 32 bits like the field itself
    case Shown::HalfValue:
      // Integer halving drops the remainder, so 7 shows as 3.
      return QString::number(value / 2);
    case Shown::Kelvin:
      // Widened to signed 64 bits so that a field below 273 gives a negative reading: 250 shows as
      // -23.
      return QString::number(static_cast<qint64>(value) - 273);
    case Shown::HexBytes:
      return Hex(value, 2 * field.size);
  }
  return {};
}

QString Lines(const TBiSS_bank &bank, std::span<const Field> fields, bool lastLineEnded) {
  QStringList lines;
  for (const Field &field : fields) {
    // A zero in a skipWhenZero field leaves out its whole line.
    if (field.skipWhenZero && Value(bank, field) == 0) continue;
    QString line = QString::fromUtf8(field.caption) + ValueText(bank, field);
    // The clock line has no unit when there is no frequency to give.
    if (!(field.shown == Shown::ClockMHz && Value(bank, field) == 0)) line += QString::fromUtf8(field.unit);
    lines << line;
  }
  const QString newline = QStringLiteral("\r\n");
  // The common text ends without a line end and the profile text with one, following the
  // lastLineEnded each caller passes.
  return lines.join(newline) + (lastLineEnded ? newline : QString());
}

// Byte offsets into the common part's bank; the two-byte On Delay at 14 spans bytes 14 and 15.
constexpr Field CommonFields[] = {
    {0, 1, "EDS ver: "},
    {1, 1, "EDS length: ", Shown::Value, " banks"},
    {2, 1, "Bank user start: "},
    {3, 1, "Bank user end: "},
    {4, 1, "Max CLK freq: ", Shown::ClockMHz, " MHz"},
    {5, 1, "Min Timeout: ", Shown::Scaled, " µs", 0.25},
    {6, 1, "Max Timeout: ", Shown::Scaled, " µs", 0.25},
    {7, 1, "Min Timeout S: ", Shown::Scaled, " µs", 0.025, true},
    {8, 1, "Max Timeout S: ", Shown::Scaled, " µs", 0.025, true},
    {9, 1, "TCLK_MIN: ", Shown::Value, "", 1.0, true},
    {10, 1, "TCLK_MAX: ", Shown::Value, "", 1.0, true},
    {11, 1, "Min cycle time: ", Shown::Scaled, " µs", 0.25},
    {12, 1, "Max proces time SCD: ", Shown::Scaled, " µs", 0.25},
    {13, 1, "Max proces time #clk: "},
    {14, 2, "Max On Delay: ", Shown::Value, " ms"},
    {16, 1, "Data channels: "},
    {17, 1, "EDS slaves validity: "},
    {18, 1, "EDS slave ID: "},
    {20, 1, "Ch 1 EDS bank addr: "},
    {21, 1, "Ch 1 data length: ", Shown::Value, " bits"},
    {22, 1, "Ch 1 data format: "},
    {23, 1, "Ch 1 CRC poly: 0x", Shown::CrcPoly},
    {52, 1, "BC_OFF: "},
};

constexpr Field ProfileFields[] = {
    {0, 1, "BP3 ver: "},
    {1, 1, "Profile length: ", Shown::Value, " banks"},
    {2, 2, "Profile identification: 0x", Shown::HexBytes},
    {4, 1, "SCD nError bit: "},
    {5, 1, "SCD nWarning bit: "},
    {6, 1, "Max power-on delay: ", Shown::Value, " ms"},
    {8, 1, "Encoder type: "},
    {9, 1, "Position value: "},
    {10, 1, "Multiturn data length: ", Shown::Value, " bits"},
    {11, 1, "Multiturn data format: "},
    {12, 1, "Coarse data length: ", Shown::Value, " bits"},
    {13, 1, "Coarse data format: "},
    {14, 1, "Fine data length: ", Shown::Value, " bits"},
    {15, 1, "Fine data format: "},
    {16, 4, "Num of dist revolutions: "},
    {20, 4, "Num signal periods / rev: ", Shown::Value, " PPR"},
    {24, 4, "Interpolation counts: ", Shown::Value, " "},
    {28, 4, "CRC poly: 0x", Shown::CrcPoly},
    {32, 4, "CRC start value: "},
    {36, 2, "Abs accuracy: ", Shown::HalfValue, " counts"},
    {38, 2, "Rel accuracy: ", Shown::HalfValue, " counts"},
    {40, 2, "Speed accuracy: ", Shown::HalfValue, " counts"},
    {42, 2, "Hysteresis: ", Shown::HalfValue, " counts"},
    {44, 2, "Max speed: ", Shown::Value, " RPM"},
    {46, 2, "Max acceleration: ", Shown::Value, " RPM2"},
    {48, 2, "Min temperature: ", Shown::Kelvin, " °C"},
    {50, 2, "Max temperature: ", Shown::Kelvin, " °C"},
    {52, 2, "Min voltage: ", Shown::Value, " mV"},
    {54, 2, "Max voltage: ", Shown::Value, " mV"},
    {56, 2, "Max current: ", Shown::Value, " mA"},
};

}  // namespace

bool EdsChecksumOk(const TBiSS_bank &bank) {
  // The unsigned accumulator holds up to 63 * 255 = 16065 without overflow, and only the low byte
  // is compared: a sum of 300 needs byte 63 to be 44.
  const unsigned sum = std::accumulate(bank.begin(), bank.begin() + 63, 0u);
  return (sum & 0xFFu) == bank[63];
}

QString EdsCommonText(const TBiSS_bank &bank) { return Lines(bank, CommonFields, false); }

QString EdsProfileText(const TBiSS_bank &bank) { return Lines(bank, ProfileFields, true); }

quint8 EdsSingleturnBits(const TBiSS_bank &profile) {
  // The two bytes add as int, so 200 + 100 = 300 is clamped to 255 before the narrowing cast.
  return static_cast<quint8>(std::min(profile[12] + profile[14], 255));
}

bool EdsProfileBankValid(quint16 profileBank, quint16 commonBank) {
  return profileBank != 0 && profileBank != commonBank;
}
