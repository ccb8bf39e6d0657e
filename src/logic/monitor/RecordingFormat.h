#pragma once

// The measurement recordings as text: file names, header lines and the data line of
// each mode, the super-fast mode's error text and frame rate. Every field is
// followed by ";", lines are trimmed and end in CR LF when written.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "logic/EncoderTypes.h"
#include "logic/config/SensorDebug.h"

enum class TRecordingMode { Debug, Fast, Detail, SuperFast };

// A text from the encoder made fit for a file name: characters outside printable
// ASCII and those file systems refuse (\ / : * ? " < > |) become "_".
QString FileNameSafe(const QString &text);

// Prefix of the mode, part number, serial and the local time to the second, ".csv".
QString RecordingFileName(TRecordingMode mode, const QString &partNumber, const QString &serial,
                          const QDateTime &time);

// The first line of a file; the Debug header has the family 3 columns or the others'
// and one column per sensor.
QString RecordingHeader(TRecordingMode mode, bool family3 = false, int sensors = 0);

// What every loop-mode line starts with: the tick's position as shown.
struct TRecordedPosition {
  quint32 ElapsedMs = 0;
  QString Rx;
  QString Mt;
  QString St;
  QString Error;
};

// The NivUX status of the tick as shown on its page, and the interface's supply reply.
struct TRecordedStatus {
  QString Status;
  QString Supply;
  QString Signal;
  QString Temperature;
};

QString FastLine(const TRecordedPosition &position);
QString DetailLine(const TRecordedPosition &position, const TRecordedStatus &status);
// debug is null on a tick without fresh debug data: its columns stay empty, as many
// as the header has (sensors of them for the sensors).
QString DebugLine(const TRecordedPosition &position, const TRecordedStatus &status,
                  const TDebugViewState *debug, bool family3, int sensors);

// A line that marks an event in a loop-mode recording (the interface lost, another
// encoder found): the time, the text in the Error column, every other column empty.
QString RecordingMarkerLine(TRecordingMode mode, quint32 elapsedMs, const QString &text, bool family3 = false,
                            int sensors = 0);

// The problem of one super-fast sample in words: the failed exchange, the missing
// encoder, or the frame's error, warning and CRC words (empty for a clean frame).
QString SuperFastErrorText(const TEncoderPosition &frame);
// Stopwatch milliseconds, "0x" and the reply without control characters or ";", the
// multiturn count (0 without multiturn bits), the singleturn count and the error text,
// as the bytes of the file (the system's 8-bit code page). A failed exchange leaves
// the reply and the counts empty, a reply without a frame the counts. The time has the
// locale's decimal separator, which a caller writing many lines looks up once.
QByteArray LocaleDecimalPoint();
QByteArray SuperFastLine(double elapsedMs, const TEncoderPosition &frame, quint8 multiturnBits,
                         const QString &errorText, QByteArrayView decimalPoint = LocaleDecimalPoint());

// Samples per second rounded to an integer; 0 when no time has passed.
qint64 FrameRateHz(quint32 samples, double elapsedMs);
// "FINISHED.", or for a recording that stopped before its time "STOPPED EARLY: " and
// why, then the samples and the frame rate.
QString SuperFastFinishedText(quint32 samples, double elapsedMs, const QString &stoppedWhy = {});

// Elapsed seconds with the given decimals, as the recordings show them.
QString ElapsedSecondsText(double elapsedMs, int decimals);
