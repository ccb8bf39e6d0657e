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
TSampleStatistics SampleStatistics(const std::vector<double> &samples);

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
};

QString NoiseReportText(const TNoiseReport &report);

// The button's caption while it measures: the share of count done after attempts
// samples, counting the next one, as a whole percentage.
QString NoiseProgressCaption(int attempts, int count);
