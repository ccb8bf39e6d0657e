#pragma once

// The error-map CSV file: 8-bit text, CR LF line ends, ";" between fields. Line 1
// names the encoder the map was read from, line 2 the columns ("Point;Value"), then
// one line per point: its number and its chart value, both decimal integers.
//
// A saved 8-bit map holds the chart's unwrapped values, which may lie beyond a byte.
// Loading takes each value modulo 256 into the signed byte range, the byte the encoder
// stores, and accepts the file only when unwrapping those bytes in point order gives
// back the file's values: every map a save can write loads back byte for byte, and a
// value no save could have written is refused.
//
// Each faulty line is named for its own fault, so one mistyped value names one line:
// a value is checked against the nearest good value before it, not against the whole
// unwrapped sequence.

#include "logic/config/ErrorMap.h"
#include "logic/tools/EncoderIdentity.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The whole file for the chart values in point order.
QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const std::vector<qint32> &values);
// The whole file for the map banks of a layout, as read from the encoder.
QByteArray ErrorMapFileText(const TEncoderIdentity &identity, const TErrorMapLayout &layout,
                            const std::vector<TBiSS_bank> &banks);

// The lines of a file's content as the load reads them (LoadedFileLines).
QStringList ErrorMapFileLines(const QByteArray &content);

struct TErrorMapFileContent {
  std::vector<qint8> Bytes;  // a byte per point, in point order, when Errors is empty
  QString Errors;            // one message per faulty line, each ended by CR LF
  TFileOrigin Origin;        // the encoder line 1 names
};

// Checks a file's lines for a map of pointCount points. Lines 1 and 2 must begin with
// their headings; every later line must hold two integers, a point number below
// pointCount given only once, and a value a save could have written. Each faulty line
// gets one message, for its first fault; a file that names fewer points than the map
// has is refused as a whole. lineStarting, when given, is told each line's number
// (from 1) before the line is checked.
TErrorMapFileContent ParseErrorMapFile(const QStringList &lines, int pointCount,
                                       const std::function<void(int line)> &lineStarting = {});

// The question before a load writes the file: which file, how many values, which banks
// of the encoder, and originWarning (OtherEncoderWarning) first when there is one.
QString ErrorMapLoadQuestion(const TErrorMapLayout &layout, const QString &fileName,
                             const QString &originWarning);
