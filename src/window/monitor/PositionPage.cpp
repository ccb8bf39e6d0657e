/*
 * Builds the position page: it creates the page's widgets as TMainForm members and gives the three
 * readings (raw frame, multiturn and singleturn) sunken, fixed-size panels with large
 * navy-on-white text. It sets the ranges of the bit-length and scaling spin edits and places
 * everything on one grid. It then connects the edits to the handlers that keep the bit lengths and
 * the encoder resolution up to date.
 */
#include "logic/Colors.h"
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>

using namespace PageParts;

namespace {

// A lowered panel holding one large reading: 14 pt bold navy, centred, on white
// whatever the desktop's theme.
void layOutReading(QFrame *panel, TLabel *reading, const QString &hint, int width) {
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setToolTip(hint);
  panel->setFixedSize(width, 36);
  // The label fills the panel inside the layout margins set below, 4 px left and right and 2 px
  // top and bottom, so a 520 × 36 panel holds a 512 × 32 label.
  fixLiveSize(reading, width - 8, 32);
  setPointSize(reading, 14, true);
  reading->setAlignment(Qt::AlignCenter);
  setFixedColors(panel, Colors::Navy, Colors::White);
  // The label gets the same fixed colours as its panel so its background does not show through as
  // a different shade.
  setFixedColors(reading, Colors::Navy, Colors::White);
  auto *layout = new QHBoxLayout(panel);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(reading);
}

}  // namespace

// Page 1, "Encoder Position": the raw frame, its multiturn and singleturn counts, the
// frame's bit lengths and the scaling to user units.
void TMainForm::CreateTabPosition() {
  QWidget *page = TabPosition;

  CREATE(Panel1, page);
  CREATE(lblPosRX, "RX", Panel1);
  CREATE(Panel2, page);
  CREATE(lblPosMT, "Position MT", Panel2);
  CREATE(Panel3, page);
  CREATE(lblPosST, "Position ST", Panel3);
  CREATE(sePosMTlen, page);
  CREATE(sePosSTlen, page);
  CREATE(sePosStatusLen, page);
  CREATE(cbLogErrorsPos, "Log Errors", page);
  CREATE(edUnit, page);
  CREATE(seDenominator, page);
  CREATE(seNominator, page);
  CREATE(pnlCRCerror, "CRC error", page);
  CREATE(lblRxBin, "lblRxBin", page);
  CREATE(lblEDSreportDataLen, "EDS reported DataLen", page);
  CREATE(Label23, "Multiturn", page);
  CREATE(Label24, "Singleturn", page);
  CREATE(Label25, "Status", page);
  CREATE(lbl1, "Encoder resolution", page);

  layOutReading(Panel1, lblPosRX, "Data received from the encoder over BiSS interface", 520);
  // The two 256 px panels sit side by side under the 520 px frame reading, each spanning two of
  // the grid's four columns.
  layOutReading(Panel2, lblPosMT, "Encoder Multiturn position", 256);
  layOutReading(Panel3, lblPosST, "Encoder Singleturn position", 256);
  fixLiveSize(lblRxBin, 520, 16);

  styleSpinEdit(sePosMTlen, 0, 24, 1);
  styleSpinEdit(sePosSTlen, 0, 32, 1);
  // The status length ranges from 0 to 6 and starts at 2; it is shown but disabled, so the user
  // cannot change it.
  styleSpinEdit(sePosStatusLen, 0, 6, 2);
  sePosStatusLen->setEnabled(false);
  // A minimum of 1 keeps the resolution, computed as nominator over denominator, from ever
  // dividing by zero; with the defaults it starts at 360 / 1.
  styleSpinEdit(seDenominator, 1, 10000000, 1);
  seDenominator->setToolTip("Denominator");
  styleSpinEdit(seNominator, -10000000, 10000000, 360);
  seNominator->setToolTip("Nominator");
  edUnit->setText("deg");
  edUnit->setToolTip("Units");
  edUnit->setFixedWidth(110);
  styleValuePanel(pnlCRCerror);
  pnlCRCerror->setColor(Colors::LightRed);

  auto *grid = new QGridLayout(page);
  grid->addWidget(Panel1, 0, 0, 1, 4);
  grid->addWidget(lblRxBin, 1, 0, 1, 4);
  grid->addWidget(Panel2, 2, 0, 1, 2);
  grid->addWidget(Panel3, 2, 2, 1, 2);
  // Rows 3 and 7 hold no widgets; their 8 px minimum height separates the readings, the length and
  // scaling block, and the log and CRC row.
  grid->setRowMinimumHeight(3, 8);
  grid->addWidget(Label23, 4, 0);
  grid->addWidget(sePosMTlen, 4, 1);
  grid->addWidget(Label24, 5, 0);
  grid->addWidget(sePosSTlen, 5, 1);
  grid->addWidget(Label25, 6, 0);
  grid->addWidget(sePosStatusLen, 6, 1);
  grid->addWidget(lbl1, 4, 2);
  grid->addWidget(seNominator, 4, 3);
  grid->addWidget(seDenominator, 5, 3);
  grid->addWidget(edUnit, 6, 3);
  grid->setRowMinimumHeight(7, 8);
  grid->addWidget(cbLogErrorsPos, 8, 0, 1, 2);
  grid->addWidget(pnlCRCerror, 8, 2);
  grid->addWidget(lblEDSreportDataLen, 9, 0, 1, 4);
  pinTopLeft(grid);

  connect(sePosMTlen, &QSpinBox::valueChanged, this, &TMainForm::sePosMTlenChange);
  connect(sePosSTlen, &QSpinBox::valueChanged, this, &TMainForm::sePosSTlenChange);
  // Nominator and denominator share one handler, which recomputes the resolution from both values
  // whichever of them changed.
  connect(seNominator, &QSpinBox::valueChanged, this, &TMainForm::seNominatorChange);
  connect(seDenominator, &QSpinBox::valueChanged, this, &TMainForm::seNominatorChange);
  connect(cbLogErrorsPos, &QCheckBox::toggled, this, &TMainForm::cbLogErrorsPosClick);
}
