#pragma once

// The position-noise report: statistics of the samples a measurement took and the
// tab-separated text that goes to the memo and the clipboard, with decimal commas so
// that it pastes into a spreadsheet next to the encoder's filter settings.

#include <QString>
#include <optional>
#include <vector>

struct TSampleStatistics {
  double Minimum = 0;
  double Maximum = 0;
  double Mean = 0;
  double StandardDeviation = 0;  // of the population: divided by the count, not count - 1
};

// Minimum, maximum, mean and standard deviation of the samples; all 0 without samples.
// Samples on a scale that wraps (a singleturn count: 0 follows the largest count)
// give the scale's length: each is then taken the shorter way round from the first,
// so a resting encoder at the wrap point shows its real spread, not the whole range.
// The mean then lies on the scale; the minimum may lie below 0 and the maximum beyond
// the scale's end, so that the spread stays maximum - minimum. A scale of 0 takes
// the samples as they are.
TSampleStatistics SampleStatistics(const std::vector<double> &samples, double scale = 0.0);

struct TNoiseReport {
  QString PositionFilter;  // the texts of the filter fields, as the configuration page shows them
  QString VelocityFilter;
  qsizetype SampleCount = 0;
  TSampleStatistics Position;
  // With the signal level measured: its mean and the velocity's statistics.
  struct TSignal {
    double MeanSignalLevel = 0;
    TSampleStatistics Velocity;
  };
  std::optional<TSignal> Signal;
  // A measurement that ended before its samples were taken: how many it aimed at and
  // why it ended, in words.
  struct TCutShort {
    qsizetype Planned = 0;
    QString Reason;
  };
  std::optional<TCutShort> CutShort;
};

QString NoiseReportText(const TNoiseReport &report);

// The button's caption while it measures: the share of count done after attempts
// samples, counting the next one, as a whole percentage.
QString NoiseProgressCaption(int attempts, int count);
