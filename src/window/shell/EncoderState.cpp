// The one place where the window forgets an encoder: discovery calls it for every new
// connection, so whatever a page keeps about "this encoder" is reset here and nowhere
// else.

#include "link/U380_BiSS_bidirectional.h"
#include "window/Main.h"

void TMainForm::ResetEncoderState() {
  Encoder = {};
  LastIdentified = {};
  EncoderSignature.EDS_Common_bank_num = NoBank;
  EncoderSignature.SCD_DataLength = 0;
  ResetDataSheetResults();
  EncoderConnected = false;
  EncoderIdentifiedBefore = false;
  ForgetConfiguration();
  SelectedBank = NoBank;
  ForgetErrorMap();
  ForgetSelfCalibration();

  ClearCycleSamples(DebugView);
  ClearEnvelope(DebugView);
  EncoderResolution = 1.0;
  EncClockMhz = 72;
  EncDolzinaKode = 7;
  WAR_DisconnectCounter = 0;
  Encoder_Status_delay = 0;
}
