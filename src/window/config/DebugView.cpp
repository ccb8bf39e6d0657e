// The "Debug" page's behaviour: the live sensor view of a NivUX read head, its
// unlock, the envelope, the code spectrum and tilt, and the hard-fault listing. The
// encoder-side steps are in DebugOperations, the arithmetic in SensorDebug.

#include <qcustomplot.h>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "link/U380_BiSS_bidirectional.h"
#include "logic/Colors.h"
#include "logic/config/SensorDebug.h"
#include "operations/config/DebugOperations.h"
#include "window/Main.h"
#include "window/shell/ChartSeries.h"

namespace {

const QColor SensorColor{0x00, 0x40, 0x80};
const QColor EnvelopeColor = Colors::Grey;
const QColor ComparisonColor{Qt::blue};

void ShowPoints(TChartSeries *series, const auto &points) {
  series->clear();
  for (const QPointF &point : points) series->addPoint(point.x(), point.y());
}

}  // namespace

void TMainForm::CreateDebugSeries() {
  using Style = TChartSeries::Style;
  SeriesNaklon1 = new TChartSeries(ChartDebug, Style::Line, Colors::Red);
  SeriesNaklon2 = new TChartSeries(ChartDebug, Style::Line, Colors::Red);
  seriesDekodiranje =
      new TChartSeries(ChartDebug, Style::Points, Colors::StripOrange, QCPScatterStyle::ssSquare, 3);
  seriesMIS = new TChartSeries(ChartDebug, Style::Line, SensorColor);
  seriesMIS->setLineWidth(2);
  SeriesMISovojnicaMax = new TChartSeries(ChartDebug, Style::Line, EnvelopeColor);
  SeriesMISovojnicaMin = new TChartSeries(ChartDebug, Style::Line, EnvelopeColor);
  SeriesMISovojnicaMax->setStairs();
  SeriesMISovojnicaMin->setStairs();
  // Three horizontal lines joined at their ends: drawn in the order the points come.
  SeriesKomparacija = new TChartSeries(ChartDebug, Style::Line, ComparisonColor, QCPScatterStyle::ssNone, 0,
                                       TChartSeries::Order::AsAdded);
  // The tilt lines show only once the tilt label was clicked.
  SeriesNaklon1->setActive(false);
  SeriesNaklon2->setActive(false);
}

bool TMainForm::DebugReadDue() const {
  // Only the NivUX families have the debug banks a recording could unlock.
  return IsServedPageShown(TabNivUXDebug) ||
         (cbShranjujMeritveDebug->isChecked() && IsNivUXFamily(EncoderFamily));
}

bool TMainForm::DebugReadStep(bool &fresh) {
  const TDebugBankOutcome outcome = ReadDebugView();
  fresh = outcome == TDebugBankOutcome::Read;
  return outcome != TDebugBankOutcome::Failed;
}

void TMainForm::btnNivUXDebugReadClick() {
  switch (ReadDebugView()) {
    case TDebugBankOutcome::Failed:
      return ReportCommError();
    case TDebugBankOutcome::BankClosed:
      return;
    case TDebugBankOutcome::Read:
      return ReportCommOk();
  }
}

// Reads bank 223 and redraws the page; a bank that is not open leaves it as it was.
TDebugBankOutcome TMainForm::ReadDebugView() {
  // The page switch selects the bank; anything since (the persistent status, the
  // hard-fault listing, a restart) may have selected another one.
  TBiSS_bank bank{};
  const TDebugBankOutcome outcome = ReadSensorDebugBank(SelectedBank != SensorDebugBank, bank);
  if (outcome == TDebugBankOutcome::Failed) return outcome;
  if (outcome == TDebugBankOutcome::BankClosed) return outcome;

  const qint32 codeLength = EncDolzinaKode;
  const TDebugLayout layout = DebugLayoutOf(EncoderFamily, EncoderSignature.KVT_FWverComm);
  DecodeDebugBank(bank, layout, codeLength, DebugView);

  const int sensors = DebugView.MisSensors;
  seriesMIS->clear();
  SeriesMISovojnicaMax->clear();
  SeriesMISovojnicaMin->clear();
  for (int i = 0; i < sensors; ++i) {
    seriesMIS->addPoint(i + 1, DebugView.NivUXdbg_MIS[i]);
    SeriesMISovojnicaMax->addPoint(i + 0.5, DebugView.MISovojnicaMax[i]);
    SeriesMISovojnicaMin->addPoint(i + 0.5, DebugView.MISovojnicaMin[i]);
  }
  // Each stair spans its sensor from -0.5 to +0.5, so the last one needs its end.
  SeriesMISovojnicaMax->addPoint(sensors + 0.5, DebugView.MISovojnicaMax[sensors - 1]);
  SeriesMISovojnicaMin->addPoint(sensors + 0.5, DebugView.MISovojnicaMin[sensors - 1]);

  if (ShowsDecoding(layout)) {
    lblNivUXdbg_dekod->setText(QStringLiteral("Decoding: ") +
                               QString::number(DebugView.NivUXdbg_IzbranDekod));
    ShowPoints(seriesDekodiranje, DecodingPoints(DebugView, codeLength));
    ShowPoints(SeriesKomparacija, ComparisonLine(DebugView));
  } else {
    lblNivUXdbg_dekod->setText(QStringLiteral("Speed: ") + QString::number(DebugView.Speed));
  }
  ChartDebug->xAxis->setRange(0, sensors + 1);

  lblKodaNaGrafu->setText(CodeLabelText(DebugView, codeLength));
  lblKodaNaGrafu->adjustSize();

  const quint16 cycle = AddCycleSample(DebugView);
  if (cycle > 0) lblNivUXdbg_cycle->setText(CycleTimeText(cycle, EncClockMhz));
  lblSensorResetCounter->setText(QStringLiteral("Sensor reset counter: ") +
                                 QString::number(DebugView.NivUXdbg_ResetCnt));
  ShowCodeSpectrum();
  ShowTilt();
  return outcome;
}

void TMainForm::ShowCodeSpectrum() {
  const std::array<int, 3> heights = CodeSpectrum(DebugView, EncDolzinaKode);
  TShape *const bars[] = {shLevo, shCenter, shDesno};
  // Each bar stands on the background's bottom edge and grows upwards.
  const int bottom = shBgFFT->y() + shBgFFT->height();
  for (std::size_t i = 0; i < heights.size(); ++i)
    bars[i]->setGeometry(bars[i]->x(), bottom - heights[i], bars[i]->width(), heights[i]);
}

void TMainForm::ShowTilt() {
  const TTiltEstimate tilt = EstimateTilt(DebugView);
  ShowPoints(SeriesNaklon1, tilt.MaxLine);
  ShowPoints(SeriesNaklon2, tilt.MinLine);
  lblNivUXdbg_NaklonSenzorja->setText(TiltText(tilt.Tilt));
  lblNivUXdbg_NaklonSenzorja->setColor(TiltColor(tilt.Tilt));
}

void TMainForm::btnNivUXDebugUnlockClick() {
  // The maker's keys go to the families with a debug view only.
  if (!PageServesEncoder(TabNivUXDebug)) return;
  btnNivUXDebugUnlock->setVisible(false);
  if (!UnlockDebugBanks(EncoderFamily)) return ReportCommError();
  // As a page switch, but a "Max update rate" recording keeps its 1 ms delay.
  RunPageSwitch(true);
  ReportCommOk();
}

void TMainForm::btnNivUXReadHardFaultClick() {
  std::array<TBiSS_bank, 2> banks{};
  switch (ReadHardFaultBanks(banks)) {
    case TDebugBankOutcome::Failed:
      return ReportCommError();
    case TDebugBankOutcome::BankClosed:
      return;
    case TDebugBankOutcome::Read:
      break;
  }
  // The position log would write into the listing.
  cbLogErrorsPos->setChecked(false);
  SetFullWidth();
  Memo1->setVisible(true);
  Memo1->clear();
  Memo1->setPlainText(HardFaultText(banks[0], banks[1]).remove(QLatin1Char('\r')));
  ReportCommOk();
}

void TMainForm::btnDbgOvojnicaResetClick() { ClearEnvelope(DebugView); }

void TMainForm::lblNivUXdbg_NaklonSenzorjaClick() {
  SeriesNaklon1->setActive(true);
  SeriesNaklon2->setActive(true);
}

void TMainForm::seDolzinaKodeChange() { ComputeTukeyWindow(EncDolzinaKode, DebugView); }
