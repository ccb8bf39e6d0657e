/*
 * Lays out the "EDS" page: a Read button above two group boxes side by side, each holding a field
 * list over its checksum label, which EdsReader fills as the parts arrive.
 */
#include "window/Main.h"
#include "window/shell/PageParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

// A data-sheet part: its field list above its checksum result.
void layOutEdsPart(QGroupBox *group, TLabel *fields, TLabel *checksum) {
  group->setMinimumWidth(300);
  fields->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  styleOpaqueLabel(checksum);
  auto *layout = new QVBoxLayout(group);
  layout->addWidget(fields);
  // The stretch keeps the checksum at the bottom of the box, however short the field list is.
  layout->addStretch(1);
  layout->addWidget(checksum);
}

}  // namespace

// Page 3, "EDS": the common part and the BiSS profile of the electronic data sheet.
void TMainForm::CreateTabEDS() {
  QWidget *page = TabEDS;

  CREATE(btnReadEDS, "Read", page);
  CREATE(gbEDS1, " Common part ", page);
  CREATE(lblEDS1, "...", gbEDS1);
  CREATE(lblEDS1checksum, "...", gbEDS1);
  CREATE(gbEDS2, " BiSS Profile ", page);
  CREATE(lblEDS2, "...", gbEDS2);
  CREATE(lblEDS2checksum, "...", gbEDS2);

  styleButton(btnReadEDS);
  layOutEdsPart(gbEDS1, lblEDS1, lblEDS1checksum);
  layOutEdsPart(gbEDS2, lblEDS2, lblEDS2checksum);

  auto *parts = new QHBoxLayout;
  parts->addWidget(gbEDS1);
  parts->addWidget(gbEDS2);
  // The trailing stretch keeps both parts at their width on the left instead of spreading them
  // across the page.
  parts->addStretch(1);
  auto *layout = new QVBoxLayout(page);
  layout->addWidget(btnReadEDS, 0, Qt::AlignLeft);
  layout->addLayout(parts, 1);

  connect(btnReadEDS, &QPushButton::clicked, this, &TMainForm::btnReadEDSClick);
}
