#pragma once

// The encoder's self-calibration as plain values: where each family keeps the two
// parameters and the status, what the status bits mean for the lamps of the page, the
// accuracy estimate from the measured eccentricity, the time limit of the wait, and
// the texts of the page and of the report.
//
// The status carries a procedure counter in its two low bits: a counter that differs
// from the one read before the start tells that a procedure has finished since.

#include "logic/EncoderTypes.h"
#include "logic/Lamps.h"
#include "logic/config/ConfigRegisters.h"

#include <QString>
#include <array>
#include <optional>

// The lamps of the status group.
enum class SelfCalLamp {
  Finished,
  Successful,
  Timeout,
  OutOfRange,
  ParamOutOfRange,
  NoCorrection,
  UserErrMap,
  EncoderError,
  NumericalErr,
  RadialDisp,
  WriteErr,
};
inline constexpr int SelfCalLampCount = 11;
// The lamp's place in the arrays of lamps, colours and captions.
constexpr int SelfCalLampIndex(SelfCalLamp lamp) { return int(lamp); }

// A lamp's caption on the Calibration page; the time-out lamp's until a start names its
// limit (SelfCalTimeoutCaption).
QString SelfCalLampCaption(SelfCalLamp lamp);

// A register field in a bank.
struct TBankField {
  quint8 Bank = 0;
  TRegisterSpan Span;
};

// Where the start writes the two parameters for an encoder; nullopt for a parameter its
// firmware does not take.
struct TSelfCalParameterPlaces {
  std::optional<TBankField> Arc;
  std::optional<TBankField> Timeout;
};
TSelfCalParameterPlaces SelfCalParameterPlaces(quint8 family, const TEncoderSignature &signature);

// Where a family keeps its status: a fixed register of one byte, or (family 3) the
// 32-bit word at the start of bank 4, followed there by the results. nullopt for a
// family without a self-calibration.
struct TSelfCalStatusPlace {
  std::optional<quint8> Bank;  // set for the banked word
  quint8 Address = 0;
  quint8 Length = 1;
};
std::optional<TSelfCalStatusPlace> SelfCalStatusPlace(quint8 family);

// Whether the write-protect warning applies to the encoder's firmware before a start.
bool SelfCalChecksWriteProtect(const TEncoderSignature &signature);

// The status as read: the counter and the status bits. The one-byte status keeps its
// bits 0x04-0x40 (0x40: a user error map in use); family 3 keeps the whole word.
struct TSelfCalStatus {
  quint8 Counter = 0;
  quint32 Status = 0;
};
TSelfCalStatus DecodeSelfCalStatus(quint8 family, quint32 raw);

// Whether the status shows a procedure that ended without a fault; the progress bar is
// full then. A user error map is not a fault.
bool SelfCalStatusClear(quint8 family, quint32 status);

// What each lamp shows; nullopt leaves a lamp as it is (a family has no bit for it).
// completed: a procedure started in this session has finished (the counter moved on);
// before that, "Procedure finished" and "Calibration successfull" stay grey.
// errorBit: the error bit of the last position frame.
using TSelfCalLamps = std::array<std::optional<TLamp>, SelfCalLampCount>;
TSelfCalLamps SelfCalStatusLamps(quint8 family, quint32 status, bool completed, bool errorBit);

// The measured mounting: ring eccentricity (µm), its angle (degrees) and the read
// head's radial shift (µm), three big-endian words from the first of bytes.
struct TSelfCalResults {
  quint16 Eccentricity = 0;
  quint16 Angle = 0;
  qint16 RadialShift = 0;
};
TSelfCalResults DecodeSelfCalResults(const TBiSS_bank &bytes, int first);

// Where the results of layout A lie in bank 0; family 3 has them in bank 4 after the
// status word.
inline constexpr TRegisterSpan SelfCalResultsSpanA{0x1B, 6};
inline constexpr quint8 SelfCalResultsOffsetB = 0x06;

// Whether the encoder reports the results: layout A from build 2589, and family 3.
bool SelfCalHasResults(quint8 family, quint32 firmwareBuild);

// The accuracy before and after calibration, in degrees, from the eccentricity and the
// code ring's diameter in millimetres; nullopt when the diameter is not known.
struct TSelfCalAccuracy {
  float Before = 0.0f;
  float After = 0.0f;
};
std::optional<TSelfCalAccuracy> SelfCalAccuracy(quint16 eccentricityUm, float ringDiameterMm, quint8 family,
                                                quint32 status);

// The text of the result panel: the counter line, then the results and the estimates
// when the encoder reports them.
QString SelfCalResultText(quint8 counter, const std::optional<TSelfCalResults> &results, float ringDiameterMm,
                          quint8 family, quint32 status);

// The report the Copy button puts on the clipboard, from the lamps as the page shows
// them (logic/config/SelfCalibrationReport.cpp).
struct TSelfCalReportSource {
  QString PartNumber;
  QString FirmwareVersion;
  QString Serial;
  quint32 Status = 0;
  std::array<QColor, SelfCalLampCount> Colors{};
  std::array<QString, SelfCalLampCount> Captions{};
  QString Results;  // the text of the result panel
};
QString SelfCalReportText(const TSelfCalReportSource &source);

// The start's parameters from the texts of the two edits, checked before anything is
// written, and the wait they make: an empty text writes nothing (and an empty time-out
// counts as 10 seconds); the arc takes 0 to 65535, the time-out 1 to 255 seconds. Error
// names the first bad text; nothing may be written when it is set.
struct TSelfCalStart {
  std::optional<quint64> Arc;
  std::optional<quint64> Timeout;
  quint32 LimitMs = 10500;    // the longest wait for the encoder to answer again
  int ProgressMaximum = 100;  // the progress bar counts tenths of a second
  QString Error;
};
TSelfCalStart ParseSelfCalStart(const TSelfCalParameterPlaces &places, const QString &arcText,
                                const QString &timeoutText);

// "Timeout - " + the limit in whole seconds + " seconds expired".
QString SelfCalTimeoutCaption(quint32 limitMs);

// What the user is told while the start waits, and when the wait ends without an
// answer: the time limit (in the caption's whole seconds) passed, or the user ended
// the wait. Neither stops the encoder's procedure.
QString SelfCalWaitText(quint32 limitMs);
QString SelfCalTimeLimitText(quint32 limitMs);
QString SelfCalCancelledText();
// The position readout of an encoder that may still be calibrating.
inline const QString SelfCalBusyText = QStringLiteral("ENCODER BUSY (SELF-CALIBRATION)");

// The wait on a 32-bit millisecond tick that wraps: the elapsed time is the difference
// in unsigned arithmetic.
bool SelfCalWithinLimit(quint32 startMs, quint32 nowMs, quint32 limitMs);
int SelfCalProgress(quint32 startMs, quint32 nowMs, int maximum);
