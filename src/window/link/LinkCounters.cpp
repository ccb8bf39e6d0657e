// The link's counts in the header: what the main loop and discovery saw since the
// program started, reset by a click on them.

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"

void TMainForm::CountFrame(const TEncoderPosition &frame) {
  LinkCounts.CrcErrors += frame.ErrCRC;
  LinkCounts.ErrorFrames += frame.ErrBit;
  LinkCounts.WarningFrames += frame.WarnBit;
  if (frame.ErrCRC || frame.ErrBit || frame.WarnBit) ShowLinkCounters();
}

void TMainForm::CountTimeout() {
  ++LinkCounts.Timeouts;
  ShowLinkCounters();
}

void TMainForm::CountReconnect() {
  ++LinkCounts.Reconnects;
  ShowLinkCounters();
}

void TMainForm::lblLinkCountersClick() {
  LinkCounts = TLinkCounters();
  LinkCounts.Since = QDateTime::currentDateTime();
  ShowLinkCounters();
}

void TMainForm::ShowLinkCounters() {
  lblLinkCounters->setText(LinkCountersText(LinkCounts));
  lblLinkCounters->setToolTip(LinkCountersDetails(LinkCounts));
}
