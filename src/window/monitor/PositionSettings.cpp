// Settings of the "Encoder Position" page: frame lengths and the scaling to user
// units; and the two log switches that share the log memo.

#include "link/U380_BiSS_bidirectional.h"
#include "logic/monitor/PositionReadout.h"
#include "window/Main.h"

#include <QCheckBox>
#include <QSpinBox>

namespace {
constexpr quint8 MillimetreKind = 5;  // its scale comes from the part number, not the frame
}

void TMainForm::sePosMTlenChange() {
  MultiturnBits = static_cast<quint8>(sePosMTlen->value());
  EncoderMTmaxCount = MaxCountField(MultiturnBits);
}

void TMainForm::sePosSTlenChange() {
  SingleturnBits = static_cast<quint8>(sePosSTlen->value());
  EncoderSTmaxCount = MaxCountField(SingleturnBits);
  // The spin edit keeps the denominator within its range, so from 24 bits on it stays
  // at its maximum.
  if (EncoderFamily != MillimetreKind) seDenominator->setValue(EncoderSTmaxCount);
  seNominatorChange();
}

void TMainForm::seNominatorChange() {
  EncoderResolution = static_cast<double>(seNominator->value()) / static_cast<double>(seDenominator->value());
}

void TMainForm::cbLogErrorsPosClick() {
  ShowLogMemo(cbLogErrorsPos->isChecked());
  TestMtOld = EncoderPosition.MT_value;
  TestStOld = static_cast<qint32>(EncoderPosition.ST_value);
}

void TMainForm::cbLogCommsClick() {
  ShowLogMemo(cbLogComms->isChecked());
  LogCommsEnabled = cbLogComms->isChecked();
  CommLog.clear();
}
