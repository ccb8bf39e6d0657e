/*
 * Locates self-calibration parameters and status for an encoder family, decodes the status into
 * lamps and the result words into text, and turns the start inputs into a time limit.
 * SelfCalParameterPlaces and SelfCalStatusPlace say where to write and read. DecodeSelfCalStatus
 * masks the raw status, and SelfCalStatusLamps maps it through the bit tables.
 * DecodeSelfCalResults and SelfCalResultText build the report, including the accuracy estimate.
 * ParseSelfCalStart yields the limit and progress maximum that SelfCalWithinLimit and
 * SelfCalProgress use while waiting.
 */
#include "logic/config/SelfCalibration.h"

#include "logic/TextHelpers.h"
#include "logic/config/ConfigFields.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

// One-byte status keeps bits 2-6. Bits 2-5 count as faults, so bit 6, the user error map shown as
// Good, does not stop a status from being clear.
constexpr quint8 OneByteStatusBits = 0x7C;
constexpr quint8 OneByteFaultBits = 0x3C;
// Family 3: the procedure ended well (bit 4) or failed (bit 6); bit 5 either way.
constexpr quint32 DoneBit = 0x10;
constexpr quint32 FailedBit = 0x40;
constexpr quint32 NoCorrectionBit = 0x20;

// Family 3 runs firmware 4 and puts the arc into bank 4 from 4.2 on.
constexpr quint32 BankedArcMajor = 4;
constexpr quint32 BankedArcMinor = 2;
constexpr quint8 StatusRegisterDravo = 0x50;
constexpr quint8 StatusRegisterNivUX = 0x52;

constexpr quint32 DefaultTimeoutSeconds = 10;
// The encoder gets 5 % more than its own time-out to answer again.
constexpr quint32 LimitMsPerSecond = 1050;
constexpr quint32 ProgressStepMs = 100;

// This table is indexed by the lamp's integer value, so its order must follow SelfCalLamp.
// SelfCalTimeoutCaption gives the timeout caption with the actual limit.
const char *const LampCaptions[SelfCalLampCount] = {
    "Procedure finished",
    "Calibration successfull",
    "Timeout - 10 seconds expired",
    "Calibration out of range",
    "Input Arc Length out of range",
    "No correction necessary",
    "User Error map in use",
    "Encoder in Error state",
    "Numerical error",
    "Radial displacement too high",
    "NVRAM Write error",
};

// A one-byte status bit, the lamp it drives and the colour it sets there.
struct TStatusBit {
  quint32 Mask;
  SelfCalLamp Lamp;
  TLamp Shows;
};

// Each entry sets its lamp to Shows when its bit is set and to Off when it is not.
const TStatusBit OneByteBits[] = {
    {0x04, SelfCalLamp::Timeout, TLamp::Error},         {0x08, SelfCalLamp::OutOfRange, TLamp::Error},
    {0x10, SelfCalLamp::ParamOutOfRange, TLamp::Error}, {0x20, SelfCalLamp::NoCorrection, TLamp::Warning},
    {0x40, SelfCalLamp::UserErrMap, TLamp::Good},
};

// Family 3's status word; bit 5 (0x20) is the no-correction bit, which SelfCalAccuracy also tests.
const TStatusBit WordBits[] = {
    {NoCorrectionBit, SelfCalLamp::NoCorrection, TLamp::Warning},
    {0x100, SelfCalLamp::Timeout, TLamp::Error},
    {0x2000, SelfCalLamp::OutOfRange, TLamp::Error},
    {1u << 20, SelfCalLamp::UserErrMap, TLamp::Good},
    {0x200, SelfCalLamp::EncoderError, TLamp::Error},
    {0x1000, SelfCalLamp::NumericalErr, TLamp::Error},
    {0x8000, SelfCalLamp::RadialDisp, TLamp::Error},
    {1u << 21, SelfCalLamp::WriteErr, TLamp::Error},
};

QString EstimateText(float degrees) {
  return QStringLiteral("±") + FormatNumber(degrees, 5, 3) + QStringLiteral("°");
}

}  // namespace

QString SelfCalLampCaption(SelfCalLamp lamp) {
  // The cast is valid only for lamps below SelfCalLampCount.
  return QString::fromLatin1(LampCaptions[static_cast<int>(lamp)]);
}

TSelfCalParameterPlaces SelfCalParameterPlaces(quint8 family, const TEncoderSignature &signature) {
  TSelfCalParameterPlaces places;
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(family);
  // Layout A keeps the parameters in its configuration bank, and only the ones the firmware build
  // gates. Layout C and unknown families get no places.
  if (layout == TConfigLayout::A) {
    const TConfigGates gates = ConfigGates(*layout, signature.KVT_FWverSVN);
    const quint8 bank = ConfigBank(*layout);
    if (gates.CalibrationArc) places.Arc = TBankField{bank, CalibrationArcSpanA};
    if (gates.CalibrationTimeout) places.Timeout = TBankField{bank, CalibrationTimeoutSpanA};
  } else if (layout == TConfigLayout::B) {
    // The major version must equal 4 exactly: firmware 4.1 gets only the timeout place.
    if (signature.KVT_FWverMajor == BankedArcMajor && signature.KVT_FWverMinor >= BankedArcMinor)
      places.Arc = TBankField{CalibrationBankB, CalibrationArcSpanB};
    places.Timeout = TBankField{CalibrationBankB, CalibrationTimeoutSpanB};
  }
  return places;
}

std::optional<TSelfCalStatusPlace> SelfCalStatusPlace(quint8 family) {
  switch (family) {
    case FamilyNivUXv1:
    case FamilyNivUX:
      // One-byte status registers lie outside any bank. Family 3 reads from register 0x00 of bank
      // 4, and the last value is 4 there against 1 elsewhere.
      return TSelfCalStatusPlace{std::nullopt, StatusRegisterNivUX, 1};
    case FamilyDravo:
      return TSelfCalStatusPlace{std::nullopt, StatusRegisterDravo, 1};
    case FamilyNivUXBank2:
      return TSelfCalStatusPlace{CalibrationBankB, 0x00, 4};
    default:
      return std::nullopt;
  }
}

bool SelfCalChecksWriteProtect(const TEncoderSignature &signature) {
  // Write protect is checked when layout A's gates read it for this build, or when the firmware
  // major is 4.
  return ConfigGates(TConfigLayout::A, signature.KVT_FWverSVN).ReadWriteProtect ||
         signature.KVT_FWverMajor == BankedArcMajor;
}

TSelfCalStatus DecodeSelfCalStatus(quint8 family, quint32 raw) {
  // Family 3 keeps the whole word. Other families keep bits 2-6, and the low two bits go out
  // separately: raw 0x45 gives 0x01 and 0x44.
  const quint32 bits = family == FamilyNivUXBank2 ? raw : raw & OneByteStatusBits;
  return {quint8(raw & 0x03), bits};
}

bool SelfCalStatusClear(quint8 family, quint32 status) {
  // For family 3 any set bit means not clear; for the others only bits 2-5 do.
  return family == FamilyNivUXBank2 ? status == 0 : (status & OneByteFaultBits) == 0;
}

TSelfCalLamps SelfCalStatusLamps(quint8 family, quint32 status, bool completed, bool errorBit) {
  TSelfCalLamps lamps;
  const auto light = [&](std::span<const TStatusBit> bits) {
    for (const TStatusBit &bit : bits)
      lamps[SelfCalLampIndex(bit.Lamp)] = status & bit.Mask ? bit.Shows : TLamp::Off;
  };
  TLamp successful = TLamp::Off;
  if (family == FamilyNivUXBank2) {
    light(WordBits);
    // The failed bit is tested first, so a status with bits 4 and 6 both set shows Error.
    if (completed && (status & FailedBit))
      successful = TLamp::Error;
    else if (completed && (status & DoneBit))
      successful = TLamp::Good;
  } else {
    light(OneByteBits);
    // One-byte success needs completion, no error bit and no fault bits.
    if (completed && !errorBit && SelfCalStatusClear(family, status)) successful = TLamp::Good;
  }
  lamps[SelfCalLampIndex(SelfCalLamp::Successful)] = successful;
  lamps[SelfCalLampIndex(SelfCalLamp::Finished)] = completed ? TLamp::Finished : TLamp::Off;
  return lamps;
}

TSelfCalResults DecodeSelfCalResults(const TBiSS_bank &bytes, int first) {
  // Three big-endian words are read at first, first + 2 and first + 4; only the third is taken as
  // signed.
  const auto word = [&](int at) { return quint16(bytes[first + at] << 8 | bytes[first + at + 1]); };
  return {word(0), word(2), qint16(word(4))};
}

bool SelfCalHasResults(quint8 family, quint32 firmwareBuild) {
  const std::optional<TConfigLayout> layout = ConfigLayoutOf(family);
  // Layout B always has results, layout A only when its build gates the calibration arc, and other
  // families never do.
  if (layout == TConfigLayout::B) return true;
  return layout == TConfigLayout::A && ConfigGates(*layout, firmwareBuild).CalibrationArc;
}

std::optional<TSelfCalAccuracy> SelfCalAccuracy(quint16 eccentricityUm, float ringDiameterMm, quint8 family,
                                                quint32 status) {
  // This test rejects zero, negative and NaN diameters.
  if (!(ringDiameterMm > 0.0f)) return std::nullopt;
  constexpr float Degrees = float(180.0 / std::numbers::pi);
  const float base = eccentricityUm == 0 ? 0.0f : 0.0259f * std::exp(-0.029f * ringDiameterMm);
  TSelfCalAccuracy accuracy;
  // Worked example: 10 µm on a 100 mm ring gives atan(0.0002) ≈ 0.01146° plus a base of
  // 0.0259·e^-2.9 ≈ 0.00143°, so Before ≈ 0.01288°. After is then max(0.00215°, 0.00143°) ≈
  // 0.00215°.
  accuracy.Before = std::atan(2.0f * (float(eccentricityUm) / 1000.0f) / ringDiameterMm) * Degrees + base;
  accuracy.After = std::max(accuracy.Before / 6.0f, base);
  // When the encoder made no correction, or family 3 reports failure, no improvement is claimed.
  const bool uncorrected = (status & NoCorrectionBit) || (family == FamilyNivUXBank2 && (status & FailedBit));
  if (uncorrected) accuracy.After = accuracy.Before;
  return accuracy;
}

QString SelfCalResultText(quint8 counter, const std::optional<TSelfCalResults> &results, float ringDiameterMm,
                          quint8 family, quint32 status) {
  QString text = QStringLiteral("Counter: %1").arg(counter) + LineEnd;
  // Without results only the counter line is shown. The final line has no line end.
  if (!results) return text;
  text += QStringLiteral("Ring eccentricity: %1 µm").arg(results->Eccentricity) + LineEnd;
  text += QStringLiteral("Eccentricity angle: %1 deg").arg(results->Angle) + LineEnd;
  text += QStringLiteral("Readhead radial shift: %1 µm").arg(results->RadialShift) + LineEnd;
  const std::optional<TSelfCalAccuracy> accuracy =
      SelfCalAccuracy(results->Eccentricity, ringDiameterMm, family, status);
  const QString unknown = QStringLiteral("unknown (code ring diameter not known)");
  text += QStringLiteral("Est. accuracy before calib.: ") +
          (accuracy ? EstimateText(accuracy->Before) : unknown) + LineEnd;
  text +=
      QStringLiteral("Est. accuracy after calib.: ") + (accuracy ? EstimateText(accuracy->After) : unknown);
  return text;
}

TSelfCalStart ParseSelfCalStart(const TSelfCalParameterPlaces &places, const QString &arcText,
                                const QString &timeoutText) {
  TSelfCalStart start;
  // Only parameters with a place are parsed: arc 0-65535, timeout 1-255. The first error returns
  // at once, so a bad arc hides timeout errors and leaves LimitMs at its default.
  if (places.Arc) {
    const TFieldInput arc =
        ParseBoundedFieldText(QStringLiteral("Calibration arc length (deg)"), arcText, 0, 0xFFFF);
    if (!arc.Error.isEmpty()) {
      start.Error = arc.Error;
      return start;
    }
    start.Arc = arc.Value;
  }
  if (places.Timeout) {
    const TFieldInput timeout =
        ParseBoundedFieldText(QStringLiteral("Calibration Timeout (sec)"), timeoutText, 1, 0xFF);
    if (!timeout.Error.isEmpty()) {
      start.Error = timeout.Error;
      return start;
    }
    start.Timeout = timeout.Value;
    // A timeout given without a value falls back to 10 s. Worked example: 20 s gives LimitMs 21000
    // and a progress maximum of 200 steps of 100 ms.
    const quint32 seconds = timeout.Value ? quint32(*timeout.Value) : DefaultTimeoutSeconds;
    start.LimitMs = seconds * LimitMsPerSecond;
    start.ProgressMaximum = int(seconds * 10);
  }
  return start;
}

QString SelfCalTimeoutCaption(quint32 limitMs) {
  // Integer division: 21000 ms shows as 21 seconds.
  return QStringLiteral("Timeout - %1 seconds expired").arg(limitMs / 1000);
}

QString SelfCalWaitText(quint32 limitMs) {
  return QStringLiteral(
             "Waiting up to %1 s for the encoder's self-calibration.\nCancel (or Esc) ends the wait only: "
             "the "
             "encoder's procedure is not stopped by it.")
      .arg(limitMs / 1000);
}

QString SelfCalTimeLimitText(quint32 limitMs) {
  return QStringLiteral("Self-calibration did not finish within %1 s; the encoder may still be calibrating.")
      .arg(limitMs / 1000);
}

QString SelfCalCancelledText() {
  return QStringLiteral(
      "The wait for the self-calibration was ended. The encoder's procedure is not stopped by it: the "
      "encoder "
      "may still be calibrating, and the page shows its status once it answers again.");
}

bool SelfCalWithinLimit(quint32 startMs, quint32 nowMs, quint32 limitMs) {
  // Unsigned subtraction keeps the elapsed time right across a counter wrap: start 0xFFFFFF00 and
  // now 0x100 give 512 ms.
  return quint32(nowMs - startMs) <= limitMs;
}

int SelfCalProgress(quint32 startMs, quint32 nowMs, int maximum) {
  // Progress is elapsed time in 100 ms steps, capped at maximum; a negative maximum counts as 0.
  return int(std::min<quint32>(quint32(nowMs - startMs) / ProgressStepMs, quint32(std::max(maximum, 0))));
}
