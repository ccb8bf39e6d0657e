// libFuzzer target over the metafile encoders and the chart-image name rules: the bytes
// drive a sequence of pens, brushes, fonts, clips, shapes and texts with any
// coordinates; both encoders must give a file whose records walk exactly to its end.
// The same bytes as a file name go through the name rules.

#include "logic/shell/ChartImageName.h"
#include "logic/shell/MetafileRecords.h"

#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class TReader {
 public:
  TReader(const std::uint8_t *data, std::size_t size) : Data(data), Size(size) {}
  bool done() const { return At >= Size; }
  std::uint8_t byte() { return At < Size ? Data[At++] : 0; }
  int number() { return qint16(quint16(byte() << 8 | byte())) * (byte() % 4 + 1); }
  QPoint point() { return QPoint(number(), number()); }

 private:
  const std::uint8_t *Data;
  std::size_t Size;
  std::size_t At = 0;
};

void Draw(TMetafileEncoder &encoder, TReader input) {
  while (!input.done()) {
    switch (input.byte() % 8) {
      case 0:
        encoder.setPen(
            {TMetaPen::TStyle(input.byte() % 6), input.byte(), qRgb(input.byte(), 0, input.byte())});
        break;
      case 1:
        encoder.setBrush({bool(input.byte() % 2), qRgb(0, input.byte(), 0)});
        break;
      case 2:
        encoder.setFont({QStringLiteral("Tahoma"), input.number(), input.number(), 400, false, false, false});
        break;
      case 3:
        encoder.setClip(input.byte() % 2 ? std::optional<QRect>(QRect(input.point(), input.point()))
                                         : std::nullopt);
        break;
      case 4: {
        QPolygon line;
        for (int n = input.byte(); n > 0; --n) line.append(input.point());
        encoder.polyline(line);
        break;
      }
      case 5: {
        QList<QPolygon> polygons(input.byte() % 4);
        for (QPolygon &polygon : polygons)
          for (int n = input.byte() % 16; n > 0; --n) polygon.append(input.point());
        encoder.polyPolygon(polygons);
        break;
      }
      case 6:
        encoder.rectangle(QRect(input.point(), input.point()));
        break;
      case 7: {
        QString text;
        QList<int> advances;
        for (int n = input.byte() % 16; n > 0; --n) {
          text.append(QChar(char16_t(input.byte() << 8 | input.byte())));
          advances.append(input.number());
        }
        encoder.text(input.point(), text, advances);
        break;
      }
    }
  }
}

// Sizes in 16-bit words after the 40 header bytes (WMF) or in bytes after the header
// (EMF); the last record must end the file.
void CheckRecords(const QByteArray &file, bool wmf) {
  qsizetype at = wmf ? 40 : qFromLittleEndian<quint32>(file.constData() + 4);
  while (at < file.size()) {
    if (file.size() - at < (wmf ? 6 : 8)) std::abort();
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + (wmf ? 0 : 4));
    const qsizetype bytes = wmf ? 2 * qsizetype(size) : qsizetype(size);
    if (bytes < (wmf ? 6 : 8) || (!wmf && bytes % 4)) std::abort();
    at += bytes;
  }
  if (at != file.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  for (const TMetafileFormat format : {TMetafileFormat::Wmf, TMetafileFormat::Emf}) {
    const auto encoder = TMetafileEncoder::create(format, QSize(640, 480), 20);
    Draw(*encoder, TReader(data, size));
    CheckRecords(encoder->finish(), format == TMetafileFormat::Wmf);
  }
  const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  const TChartImageTarget target = ChartImageTarget(name, size > 0 ? data[0] % 6 : 1);
  if (!target.FileName.startsWith(name.left(name.lastIndexOf(QLatin1Char('.'))))) std::abort();
  return 0;
}
