#pragma once

// A paint device that records what a QPainter draws on it as a Windows metafile or an
// enhanced metafile: lines, shapes and text stay vector drawing commands, with the
// pens, brushes and fonts they were drawn with. Qt has no writer for either format.
//
//   TMetafileDevice picture(TMetafileFormat::Emf, chart->size());
//   QPainter painter(&picture);   // draw ...
//   painter.end();
//   file.write(picture.bytes());
//
// The device has 96 dots per inch, the resolution of the screen pictures it copies.
// Semi-transparent colours are drawn opaque and gradients in their first colour, as
// the formats have neither.

#include "logic/shell/MetafileRecords.h"

#include <QPaintDevice>
#include <QSize>
#include <memory>

class TMetafilePaintEngine;

class TMetafileDevice : public QPaintDevice {
 public:
  TMetafileDevice(TMetafileFormat format, QSize size);
  ~TMetafileDevice() override;

  TMetafileDevice(const TMetafileDevice &) = delete;
  TMetafileDevice &operator=(const TMetafileDevice &) = delete;

  QPaintEngine *paintEngine() const override;

  // The file, once the painter has ended.
  const QByteArray &bytes() const { return Bytes; }

 protected:
  int metric(PaintDeviceMetric metric) const override;

 private:
  friend class TMetafilePaintEngine;

  const TMetafileFormat Format;
  const QSize Size;
  std::unique_ptr<TMetafilePaintEngine> Engine;
  QByteArray Bytes;
};
