// Metafile records as the encoders write them: headers, the object table, clipping
// and shapes, read back record by record.

#include "logic/shell/MetafileRecords.h"

#include <QSet>
#include <QTest>
#include <QtEndian>

namespace {

// One record read back by WmfRecords or EmfRecords: the WMF function or EMF type number, and the
// bytes after that record's header.
struct TRecord {
  quint32 Function = 0;
  QByteArray Parameters;
  // The index counts values, not bytes: i16(3) reads bytes 6 and 7, and u32(7) reads bytes 28 to
  // 31.
  qint32 i16(int at) const { return qFromLittleEndian<qint16>(Parameters.constData() + 2 * at); }
  quint32 u32(int at) const { return qFromLittleEndian<quint32>(Parameters.constData() + 4 * at); }
};

// The placeable header comes first, then the standard header, so WMF records start at byte 22 + 18
// = 40.
constexpr int PlaceableSize = 22;
constexpr int WmfHeaderSize = 18;

quint16 U16(const QByteArray &data, int at) { return qFromLittleEndian<quint16>(data.constData() + at); }
quint32 U32(const QByteArray &data, int at) { return qFromLittleEndian<quint32>(data.constData() + at); }

// The records after the headers; sizes in 16-bit words.
QList<TRecord> WmfRecords(const QByteArray &file) {
  // Each WMF record holds a 32-bit size in 16-bit words, a 16-bit function at byte 4 and
  // parameters from byte 6. A size of 3 words therefore leaves no parameters, as in the
  // end-of-file record. Reading stops once fewer than 6 bytes remain.
  QList<TRecord> records;
  for (qsizetype at = PlaceableSize + WmfHeaderSize; at + 6 <= file.size();) {
    const qsizetype size = 2 * qsizetype(U32(file, int(at)));
    records.append({U16(file, int(at) + 4), file.mid(at + 6, size - 6)});
    at += size;
  }
  return records;
}

// The records after the header; sizes in bytes.
QList<TRecord> EmfRecords(const QByteArray &file) {
  // The first EMF record begins at the header's own byte size, read at offset 4. Each record holds
  // a 32-bit type and a 32-bit byte size, and its parameters follow those 8 bytes.
  QList<TRecord> records;
  for (qsizetype at = U32(file, 4); at + 8 <= file.size();) {
    const qsizetype size = U32(file, int(at) + 4);
    records.append({U32(file, int(at)), file.mid(at + 8, size - 8)});
    at += size;
  }
  return records;
}

QList<quint32> FunctionsOf(const QList<TRecord> &records) {
  QList<quint32> functions;
  for (const TRecord &record : records) functions.append(record.Function);
  return functions;
}

qsizetype CountOf(const QList<TRecord> &records, quint32 function) {
  return FunctionsOf(records).count(function);
}

// WMF functions and EMF types the tests look for.
enum : quint32 {
  WmfSaveDC = 0x001E,
  WmfRestoreDC = 0x0127,
  WmfSelectObject = 0x012D,
  WmfDeleteObject = 0x01F0,
  WmfCreatePen = 0x02FA,
  WmfIntersectClip = 0x0416,
  WmfPolyline = 0x0325,
  WmfExtTextOut = 0x0A32,
  EmfEndOfFile = 14,
  EmfSelectObject = 37,
  EmfCreatePen = 38,
  EmfPolyline = 4,
  EmfPolyline16 = 87,
  EmfExtTextOutW = 84,
};

// Solid pens of width 0, so the tests that compare pens differ only in colour.
TMetaPen SolidPen(QRgb color) { return {.Style = TMetaPen::TStyle::Solid, .Width = 0, .Color = color}; }

}  // namespace

class TestMetafileRecords : public QObject {
  Q_OBJECT

 private slots:
  void wmfHeaders();
  void emfHeader();
  void onePenObjectPerDistinctPen();
  void clipRestoresTheSelectionItSaved();
  void wmfPolylineSaturatesAndSplits();
  void emfPolylineWidensForLargeCoordinates();
  void textRecords();
  void manyObjectsReuseFreedSlots();
  void clippedPolyline();
};

// The size is 400 by 300 with 10 as the third argument. The tests that follow expect placeable
// bounds of 4000 by 3000 and, later, line points already multiplied.
void TestMetafileRecords::wmfHeaders() {
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Wmf, QSize(400, 300), 10);
  encoder->setPen(SolidPen(qRgb(255, 0, 0)));
  encoder->polyline(QPolygon({QPoint(0, 0), QPoint(4000, 3000)}));
  const QByteArray file = encoder->finish();

  QCOMPARE(U32(file, 0), 0x9AC6CDD7u);
  QCOMPARE(qint16(U16(file, 10)), qint16(4000));  // right
  QCOMPARE(qint16(U16(file, 12)), qint16(3000));  // bottom
  QCOMPARE(U16(file, 14), quint16(960));          // units per inch
  // The checksum word at byte 20 must equal the XOR of the ten words before it, bytes 0 to 19.
  quint16 checksum = 0;
  for (int word = 0; word < 10; ++word) checksum ^= U16(file, 2 * word);
  QCOMPARE(U16(file, 20), checksum);

  const int header = PlaceableSize;
  // Standard header: type 1, header size 9 words (the 18 bytes above), version 0x0300.
  QCOMPARE(U16(file, header), quint16(1));
  QCOMPARE(U16(file, header + 2), quint16(9));
  QCOMPARE(U16(file, header + 4), quint16(0x0300));
  // The file size in words covers the standard header and records, not the 22-byte placeable
  // header.
  QCOMPARE(qsizetype(U32(file, header + 6)) * 2, file.size() - PlaceableSize);
  // One pen was created, so the object table needs a single entry.
  QCOMPARE(U16(file, header + 10), quint16(1));  // one object
  const QList<TRecord> records = WmfRecords(file);
  QCOMPARE(records.last().Function, 0u);  // end of file
  QCOMPARE(records.last().Parameters.size(), 0);
  qsizetype largest = 0;
  // A record's size in words is 3 (2 for the size, 1 for the function) plus half its parameter
  // bytes; the header must hold the largest of these.
  for (const TRecord &record : records) largest = std::max(largest, 3 + record.Parameters.size() / 2);
  QCOMPARE(qsizetype(U32(file, header + 12)), largest);
}

void TestMetafileRecords::emfHeader() {
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Emf, QSize(960, 480), 10);
  encoder->setPen(SolidPen(qRgb(0, 0, 255)));
  encoder->polyline(QPolygon({QPoint(0, 0), QPoint(9600, 4800)}));
  const QByteArray file = encoder->finish();

  // The header record is type 1. Bytes 48 and 52 hold the file size and the record count; the
  // count includes the header, which EmfRecords skips, hence the + 1.
  QCOMPARE(U32(file, 0), 1u);
  QCOMPARE(U32(file, 40), 0x464D4520u);  // " EMF"
  QCOMPARE(qsizetype(U32(file, 48)), file.size());
  const QList<TRecord> records = EmfRecords(file);
  QCOMPARE(qsizetype(U32(file, 52)), records.size() + 1);  // with the header
  QCOMPARE(records.last().Function, quint32(EmfEndOfFile));
  // One pen plus handle 0 gives 2 handles.
  QCOMPARE(int(U16(file, 56)), 2);  // handle 0 stands for the file itself
  // 0.01 mm: 960 pixels at 96 dots per inch are 254 mm.
  QCOMPARE(qint32(U32(file, 32)), 25400 - 1);
  // The record sizes checked here are all multiples of 4 bytes, header included.
  for (const TRecord &record : records) QCOMPARE((record.Parameters.size() + 8) % 4, 0);
}

// The colours go A, A, B, A. The return to A is expected to reuse the object made first, so only
// two pens are created.
void TestMetafileRecords::onePenObjectPerDistinctPen() {
  for (const TMetafileFormat format : {TMetafileFormat::Wmf, TMetafileFormat::Emf}) {
    auto encoder = TMetafileEncoder::create(format, QSize(100, 100), 10);
    const QPolygon line({QPoint(0, 0), QPoint(10, 10)});
    encoder->setPen(SolidPen(qRgb(1, 2, 3)));
    encoder->polyline(line);
    encoder->polyline(line);
    encoder->setPen(SolidPen(qRgb(4, 5, 6)));
    encoder->polyline(line);
    encoder->setPen(SolidPen(qRgb(1, 2, 3)));
    encoder->polyline(line);
    const QByteArray file = encoder->finish();
    const bool wmf = format == TMetafileFormat::Wmf;
    const QList<TRecord> records = wmf ? WmfRecords(file) : EmfRecords(file);
    // Both formats are run through the same encoder calls, so only the record numbers differ.
    QCOMPARE(CountOf(records, wmf ? WmfCreatePen : EmfCreatePen), 2);
    // Selected at first use and at each change back and forth.
    QCOMPARE(CountOf(records, wmf ? WmfSelectObject : EmfSelectObject), 3);
  }
}

// SetClip is expected to wrap clipped drawing in SaveDC and IntersectClip, and clearing it gives
// RestoreDC. The pen made while clipped is therefore not current afterwards.
void TestMetafileRecords::clipRestoresTheSelectionItSaved() {
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Wmf, QSize(100, 100), 10);
  const QPolygon line({QPoint(0, 0), QPoint(10, 10)});
  encoder->setPen(SolidPen(qRgb(1, 1, 1)));
  encoder->polyline(line);
  encoder->setClip(QRect(10, 20, 300, 400));
  encoder->setPen(SolidPen(qRgb(2, 2, 2)));
  encoder->polyline(line);
  encoder->setClip(std::nullopt);
  // Restoring the device context brought the first pen back: no select is needed.
  encoder->setPen(SolidPen(qRgb(1, 1, 1)));
  encoder->polyline(line);
  const QList<TRecord> records = WmfRecords(encoder->finish());

  const QList<quint32> expected{WmfCreatePen, WmfSelectObject, WmfPolyline, WmfSaveDC,    WmfIntersectClip,
                                WmfCreatePen, WmfSelectObject, WmfPolyline, WmfRestoreDC, WmfPolyline};
  // The expected list starts after five set-up records.
  QList<quint32> drawing = FunctionsOf(records).mid(5);  // after the set-up
  drawing.removeLast();                                  // end of file
  QCOMPARE(drawing, expected);
  // Record 5 + 4 is IntersectClip, the fifth drawing record. QRect(10, 20, 300, 400) must give
  // right 10 + 300 = 310 and bottom 20 + 400 = 420, one past QRect::right() and QRect::bottom().
  const TRecord &clip = records[5 + 4];
  // Bottom, right, top, left.
  QCOMPARE(clip.i16(0), 420);
  QCOMPARE(clip.i16(1), 310);
  QCOMPARE(clip.i16(2), 20);
  QCOMPARE(clip.i16(3), 10);
}

void TestMetafileRecords::wmfPolylineSaturatesAndSplits() {
  // Scale 1 passes coordinates straight through, so only the 16-bit limits shape the records.
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Wmf, QSize(100, 100), 1);
  encoder->setPen(SolidPen(qRgb(0, 0, 0)));
  encoder->polyline(QPolygon({QPoint(-40000, 5), QPoint(40000, -5)}));
  QPolygon longLine;
  // 40000 points are more than one 16-bit count holds, which forces a split.
  for (int i = 0; i < 40000; ++i) longLine.append(QPoint(i % 100, i % 50));
  encoder->polyline(longLine);
  const QList<TRecord> records = WmfRecords(encoder->finish());
  QList<TRecord> lines;
  for (const TRecord &record : records)
    if (record.Function == WmfPolyline) lines.append(record);
  QCOMPARE(lines.size(), 3);
  // Parameters are count, x0, y0, x1: a count of 2, with -40000 and 40000 clamped to -32768 and
  // 32767.
  QCOMPARE(lines[0].i16(0), 2);
  QCOMPARE(lines[0].i16(1), -32768);
  QCOMPARE(lines[0].i16(3), 32767);
  // 40000 points: 32767 in the first record, the rest from its last point on.
  QCOMPARE(lines[1].i16(0), 32767);
  // The second record holds 40000 - 32767 + 1 = 7234 points and starts at index 32766, the last
  // point of the first record, so the line stays joined.
  QCOMPARE(lines[2].i16(0), 40000 - 32767 + 1);
  QCOMPARE(lines[2].i16(1), longLine[32766].x());
  QCOMPARE(lines[2].i16(2), longLine[32766].y());
}

void TestMetafileRecords::emfPolylineWidensForLargeCoordinates() {
  // Scale 1 is used so that 70000 reaches the file unchanged.
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Emf, QSize(100, 100), 1);
  encoder->setPen(SolidPen(qRgb(0, 0, 0)));
  encoder->polyline(QPolygon({QPoint(0, 0), QPoint(100, 100)}));
  encoder->polyline(QPolygon({QPoint(0, 0), QPoint(70000, 100)}));
  const QList<TRecord> records = EmfRecords(encoder->finish());
  // The small line is expected as the 16-bit record and the 70000 one as the 32-bit record; one
  // record per line is expected, not a whole switch.
  QCOMPARE(CountOf(records, EmfPolyline16), 1);
  QCOMPARE(CountOf(records, EmfPolyline), 1);
  // Values 5 and 6 are the first point, so value 7 is the second point's x.
  const TRecord &wide = records[FunctionsOf(records).indexOf(EmfPolyline)];
  // Bounds (4 values), count, then the points as 32-bit pairs.
  QCOMPARE(wide.u32(4), 2u);
  QCOMPARE(wide.u32(7), 70000u);
}

// The same font and text go through both formats, with advances 70 and 80 for the two characters.
void TestMetafileRecords::textRecords() {
  for (const TMetafileFormat format : {TMetafileFormat::Wmf, TMetafileFormat::Emf}) {
    auto encoder = TMetafileEncoder::create(format, QSize(100, 100), 10);
    encoder->setFont({.Face = "Tahoma", .Height = 110, .Escapement = 900});
    encoder->text(QPoint(30, 500), "µm", {70, 80});
    const QByteArray file = encoder->finish();
    if (format == TMetafileFormat::Wmf) {
      const QList<TRecord> records = WmfRecords(file);
      const TRecord &text = records[FunctionsOf(records).indexOf(WmfExtTextOut)];
      QCOMPARE(text.i16(0), 500);  // y before x
      QCOMPARE(text.i16(1), 30);
      // The third word is the string length, 2. The string's bytes then sit at bytes 8 and 9 and
      // the advances start at word 5.
      QCOMPARE(text.i16(2), 2);
      QCOMPARE(text.Parameters.mid(8, 2), QByteArray("\xB5m"));  // Latin-1
      QCOMPARE(text.i16(5), 70);
      QCOMPARE(text.i16(6), 80);
    } else {
      const QList<TRecord> records = EmfRecords(file);
      const TRecord &text = records[FunctionsOf(records).indexOf(EmfExtTextOutW)];
      // Offsets in the EMF record count from its type field, but Parameters starts 8 bytes later,
      // hence - 8.
      const int string = int(text.u32(10)) - 8;  // offString counts from the record's start
      QCOMPARE(
          QString::fromUtf16(reinterpret_cast<const char16_t *>(text.Parameters.constData() + string), 2),
          QString("µm"));
      const int advances = int(text.u32(16)) - 8;
      // The second 32-bit advance, 4 bytes past the first.
      QCOMPARE(qFromLittleEndian<qint32>(text.Parameters.constData() + advances + 4), 80);
    }
  }
}

// Colours (i % 256, i / 256, 7) make 600 distinct pens. Far more than the expected table size of
// 256, so slots must be freed by DeleteObject and reused.
void TestMetafileRecords::manyObjectsReuseFreedSlots() {
  auto encoder = TMetafileEncoder::create(TMetafileFormat::Wmf, QSize(100, 100), 1);
  const QPolygon line({QPoint(0, 0), QPoint(10, 10)});
  for (int i = 0; i < 600; ++i) {
    encoder->setPen(SolidPen(qRgb(i % 256, i / 256, 7)));
    encoder->polyline(line);
  }
  const QByteArray file = encoder->finish();
  const QList<TRecord> records = WmfRecords(file);
  QCOMPARE(CountOf(records, WmfCreatePen), 600);
  QVERIFY(CountOf(records, WmfDeleteObject) > 0);
  // The object table never grows past the objects kept alive at once.
  QVERIFY(U16(file, PlaceableSize + 10) <= 256);
  // Every select names an object that exists at that moment.
  QSet<int> live;
  // Replays the object table: each create takes the lowest free slot, each delete must free a live
  // slot, and each select must name a live one.
  int created = 0;
  for (const TRecord &record : records) {
    if (record.Function == WmfCreatePen) {
      int slot = 0;
      while (live.contains(slot)) ++slot;
      live.insert(slot);
      ++created;
    } else if (record.Function == WmfDeleteObject) {
      QVERIFY(live.remove(record.i16(0)));
    } else if (record.Function == WmfSelectObject) {
      QVERIFY(live.contains(record.i16(0)));
    }
  }
  QCOMPARE(created, 600);
}

void TestMetafileRecords::clippedPolyline() {
  const QRectF rect(0, 0, 100, 100);
  // In, out and back in: two parts, each cut at the border.
  const QList<QPolygonF> parts =
      ClipPolyline(QPolygonF(QList<QPointF>{{50, 50}, {150, 50}, {150, 80}, {50, 80}}), rect);
  // The path leaves the rectangle at x = 100 along y = 50 and comes back along y = 80, so each
  // part is cut at x = 100.
  QCOMPARE(parts.size(), 2);
  QCOMPARE(parts[0], QPolygonF(QList<QPointF>{{50, 50}, {100, 50}}));
  QCOMPARE(parts[1], QPolygonF(QList<QPointF>{{100, 80}, {50, 80}}));
  // Wholly inside: unchanged; wholly outside: nothing.
  const QPolygonF inside(QList<QPointF>{{10, 10}, {20, 20}, {30, 10}});
  // A path wholly inside must come back as a single unchanged part.
  QCOMPARE(ClipPolyline(inside, rect), QList<QPolygonF>{inside});
  QVERIFY(ClipPolyline(QPolygonF(QList<QPointF>{{200, 200}, {300, 300}}), rect).isEmpty());
}

QTEST_APPLESS_MAIN(TestMetafileRecords)
#include "tst_metafilerecords.moc"
