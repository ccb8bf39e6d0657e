/*
 * Builds page 0 as two columns. On the left are fixed-width groups for the encoder supply, data
 * length, clock frequency and interface choice; on the right is the readout group with one label
 * per interface reply. The change signals are connected last, so setting up the widgets sends no
 * commands.
 */
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

// A link-setting group: the spin edit, its unit and the interface's reply.
void layOutSetting(QGroupBox *group, QSpinBox *spin, TLabel *unit, TLabel *result) {
  // The row becomes the group's own layout. The result label takes the leftover width.
  auto *row = new QHBoxLayout(group);
  row->addWidget(spin);
  row->addWidget(unit);
  row->addSpacing(12);
  row->addWidget(result, 1);
}

}  // namespace

// Page 0, "Interface Settings": encoder supply, data length and clock frequency, and
// the interface's status replies.
void TMainForm::CreateTabSettings() {
  QWidget *page = TabSettings;

  CREATE(rgEncoderPower, " Set Encoder Power ", QStringList{"ON", "OFF"}, page);
  CREATE(lblEncoderPowerResult, "(Result)", page);
  CREATE(gReadoutData, " Readout data ", page);
  CREATE(lblRXv, QString(), gReadoutData);
  CREATE(lblRX4, QString(), gReadoutData);
  CREATE(lblRXm, QString(), gReadoutData);
  CREATE(lblRXe, QString(), gReadoutData);
  CREATE(lblRXt, QString(), gReadoutData);
  CREATE(lblRXs, QString(), gReadoutData);
  CREATE(lblRXr, QString(), gReadoutData);
  CREATE(lblRXb, QString(), gReadoutData);
  CREATE(lblRXi, QString(), gReadoutData);
  auto *readout = new QVBoxLayout(gReadoutData);
  for (TLabel *reply : {lblRXv, lblRX4, lblRXm, lblRXe, lblRXt, lblRXs, lblRXr, lblRXb, lblRXi}) {
    // Each reply label shows its object name as a placeholder.
    reply->setText(reply->objectName());  // until the first reply arrives
    fixLiveSize(reply, 340, 16);
    readout->addWidget(reply);
  }

  CREATE(gDataLengthSet, " Set Data Length ", page);
  CREATE(seDataLength, gDataLengthSet);
  CREATE(Label1, "bits", gDataLengthSet);
  CREATE(lblDataLengthResult, "(Result)", gDataLengthSet);
  styleSpinEdit(seDataLength, 1, 8, 8);
  seDataLength->setEnabled(false);
  layOutSetting(gDataLengthSet, seDataLength, Label1, lblDataLengthResult);

  CREATE(gFrequencySet, " Set Frequency ", page);
  CREATE(seFrequency, gFrequencySet);
  CREATE(Label2, "units", gFrequencySet);
  CREATE(lblFrequencyResult, "(Result)", gFrequencySet);
  styleSpinEdit(seFrequency, 0, 30, 4);
  layOutSetting(gFrequencySet, seFrequency, Label2, lblFrequencyResult);

  // Another interface that answered the search can be chosen here.
  CREATE(gInterfacePort, " Interface port ", page);
  CREATE(cmbInterfacePort, gInterfacePort);
  // It stays disabled until ShowInterfaceChoice finds more than one interface that answered.
  cmbInterfacePort->setEnabled(false);
  cmbInterfacePort->setToolTip(QStringLiteral("The interfaces that answered; choose one to connect to it"));
  (new QHBoxLayout(gInterfacePort))->addWidget(cmbInterfacePort);

  rgEncoderPower->setToolTip("Shortcuts: Ctrl+1 (on); Ctrl+2 (off)");
  // Index 1 is OFF; rgEncoderPowerClick treats index 0 as on.
  rgEncoderPower->setItemIndex(1);

  auto *settings = new QVBoxLayout;
  settings->addWidget(rgEncoderPower);
  settings->addWidget(lblEncoderPowerResult);
  settings->addSpacing(8);
  settings->addWidget(gDataLengthSet);
  settings->addWidget(gFrequencySet);
  settings->addWidget(gInterfacePort);
  settings->addStretch(1);
  // The radio group is listed as a group box here, so all four share the 260-pixel width and the
  // left column lines up.
  for (QGroupBox *group :
       std::initializer_list<QGroupBox *>{rgEncoderPower, gDataLengthSet, gFrequencySet, gInterfacePort})
    group->setFixedWidth(260);

  // Wider than the 340-pixel reply labels inside it.
  gReadoutData->setMinimumWidth(360);
  auto *readoutColumn = new QVBoxLayout;
  readoutColumn->addWidget(gReadoutData);
  readoutColumn->addStretch(1);

  auto *layout = new QHBoxLayout(page);
  layout->addLayout(settings);
  layout->addLayout(readoutColumn);
  // The trailing stretch keeps both columns at the left edge when the window widens.
  layout->addStretch(1);

  // Connected after the initial selection: "OFF" at start sends nothing.
  connect(rgEncoderPower, &TRadioGroup::changed, this, &TMainForm::rgEncoderPowerClick);
  // textChanged fires on every keystroke, and the handler sends only one-character text.
  connect(seDataLength, &QSpinBox::textChanged, this, &TMainForm::seDataLengthChange);
  connect(seFrequency, &QSpinBox::textChanged, this, &TMainForm::seFrequencyChange);
  // ShowInterfaceChoice blocks this signal while it refills the list, so only a user's choice
  // moves the link.
  connect(cmbInterfacePort, &QComboBox::currentTextChanged, this, &TMainForm::cmbInterfacePortChange);
}
