/*
 * Encodes drawing calls as Windows metafile or enhanced metafile records. The TMetafileEncoder
 * base writes the setup records on the first drawing call. It caches pens, brushes and fonts under
 * a byte key, so each distinct object is created once and selected again only when it changes, and
 * it tracks a saved copy of the selection around clip regions. Each subclass turns the abstract
 * write calls into its own record layout, appends them to Records and counts their number and
 * largest size. finish closes any clip, writes the end-of-file record and puts the header in
 * front, which needs those totals. ClipPolyline cuts a polyline to a rectangle using the
 * Liang-Barsky segment test.
 */
#include "logic/shell/MetafileRecords.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Objects kept alive at once; beyond this the ones not in use are deleted.
constexpr std::size_t MaxLiveObjects = 256;

constexpr quint32 BackgroundTransparent = 1;
constexpr quint32 TextAlignBaseline = 24;  // TA_BASELINE | TA_LEFT | TA_NOUPDATECP
constexpr quint32 MapModeAnisotropic = 8;
constexpr quint32 FillAlternate = 1;
constexpr quint32 FillWinding = 2;
constexpr quint32 BrushSolid = 0;
constexpr quint32 BrushNull = 1;
constexpr quint32 SourceCopy = 0x00CC0020;
constexpr quint32 DibRgbColors = 0;
// Face names go into a fixed field of this many characters, and the last of them is always kept as
// a terminating zero.
constexpr int FaceNameLength = 32;

// Values outside the 16-bit range are clamped to its ends rather than wrapped, so 40000 becomes
// 32767 and -40000 becomes -32768.
qint16 Saturated16(int value) {
  return static_cast<qint16>(
      std::clamp(value, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}

// This is checked on a bounding box, so the 16-bit record variants are chosen only when every
// point of the shape fits.
bool Fits16(const QRect &bounds) {
  const auto fits = [](int v) {
    return v >= std::numeric_limits<qint16>::min() && v <= std::numeric_limits<qint16>::max();
  };
  return fits(bounds.left()) && fits(bounds.top()) && fits(bounds.right()) && fits(bounds.bottom());
}

// A null QRect yields the other operand under |=, so the union effectively starts from the first
// polygon's box.
QRect BoundsOf(const QList<QPolygon> &polygons) {
  QRect bounds;
  for (const QPolygon &polygon : polygons) bounds |= polygon.boundingRect();
  return bounds;
}

// ----------------------------------------------------------------------------------
// Windows metafile: 16-bit records, sizes in 16-bit words, a placeable header first.

class TWmfEncoder final : public TMetafileEncoder {
 public:
  TWmfEncoder(QSize pixels, int unitsPerPixel) : TMetafileEncoder(pixels, unitsPerPixel, 0) {}

 private:
  enum Function : quint16 {
    EndOfFile = 0x0000,
    SaveDC = 0x001E,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetPolyFillMode = 0x0106,
    RestoreDC = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DeleteObject = 0x01F0,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    Polygon = 0x0324,
    Polyline = 0x0325,
    PolyPolygon = 0x0538,
    ExtTextOut = 0x0A32,
    StretchDib = 0x0F43,
  };
  // Points per record of a polyline: the count is a signed 16-bit number.
  static constexpr qsizetype MaxPoints = 32767;

  // A record is a 32-bit size in 16-bit words that counts its own 3-word head, then the function
  // number, then the parameters padded to an even length. For example, 5 parameter bytes become 6,
  // giving 3 + 3 = 6 words.
  void record(Function function, const TParameters &parameters = {}) {
    QByteArray data = parameters.data();
    if (data.size() % 2) data.append('\0');
    const qint64 words = 3 + data.size() / 2;
    TParameters head;
    head.u32(static_cast<quint32>(words)).u16(function);
    Records += head.data() + data;
    countRecord(words);
  }
  static TParameters &points(TParameters &parameters, const QPolygon &polygon) {
    for (const QPoint &point : polygon) parameters.i16(point.x()).i16(point.y());
    return parameters;
  }
  // For QRect(10, 20, 30, 40) this writes 60, 40, 20, 10.
  static TParameters &box(TParameters &parameters, const QRect &rect) {
    // Bottom, right, top, left; right and bottom are the edges, not the last pixels.
    return parameters.i16(rect.y() + rect.height()).i16(rect.x() + rect.width()).i16(rect.y()).i16(rect.x());
  }

  // As in box, parameters go in reverse order, height before width. The extent is in logical
  // units, so 800 by 600 pixels at 10 units per pixel writes 6000 then 8000.
  void writeSetup() override {
    record(SetMapMode, TParameters().u16(MapModeAnisotropic));
    record(SetWindowOrg, TParameters().i16(0).i16(0));
    record(SetWindowExt,
           TParameters().i16(Pixels.height() * UnitsPerPixel).i16(Pixels.width() * UnitsPerPixel));
    record(SetBkMode, TParameters().u16(BackgroundTransparent).u16(0));
    record(SetTextAlign, TParameters().u16(TextAlignBaseline).u16(0));
  }
  // WMF creation records carry no index. The object takes the player's lowest free slot, which
  // freeIndex mirrors.
  void writeCreate(quint32, TObjectKind kind) override {
    switch (kind) {
      case TObjectKind::Pen:
        record(CreatePenIndirect,
               TParameters().u16(quint16(Pen.Style)).i16(Pen.Width).i16(0).u32(ColorRef(Pen.Color)));
        break;
      case TObjectKind::Brush:
        record(CreateBrushIndirect,
               TParameters().u16(Brush.Null ? BrushNull : BrushSolid).u32(ColorRef(Brush.Color)).u16(0));
        break;
      case TObjectKind::Font: {
        TParameters font;
        font.i16(-Font.Height).i16(0).i16(Font.Escapement).i16(Font.Escapement).i16(Font.Weight);
        font.u8(Font.Italic).u8(Font.Underline).u8(Font.StrikeOut).u8(0).u8(0).u8(0).u8(0).u8(0);
        // The face name is cut to 31 Latin-1 bytes and zero-filled to 32, so a zero always ends
        // it.
        QByteArray face = Font.Face.toLatin1().left(FaceNameLength - 1);
        face.resize(FaceNameLength, '\0');
        record(CreateFontIndirect, font.bytes(face));
        break;
      }
    }
  }
  void writeSelect(quint32 index) override { record(SelectObject, TParameters().u16(quint16(index))); }
  void writeDelete(quint32 index) override { record(DeleteObject, TParameters().u16(quint16(index))); }
  void writeTextColor(QRgb color) override { record(SetTextColor, TParameters().u32(ColorRef(color))); }
  void writeFillMode(bool winding) override {
    record(SetPolyFillMode, TParameters().u16(winding ? FillWinding : FillAlternate).u16(0));
  }
  void writeSaveDC() override { record(SaveDC); }
  // -1 restores the most recently saved state, which pairs with the single SaveDC that setClip
  // writes.
  void writeRestoreDC() override { record(RestoreDC, TParameters().i16(-1)); }
  void writeIntersectClip(const QRect &clip) override {
    TParameters parameters;
    record(IntersectClipRect, box(parameters, clip));
  }
  void writePolyline(const QPolygon &line) override {
    // Longer lines go on in the next record from the last point of this one.
    for (qsizetype first = 0; first + 1 < line.size(); first += MaxPoints - 1) {
      // With 70000 points the parts start at 0, 32766 and 65532, so each part repeats the previous
      // part's last point and the line stays unbroken. The loop stops before a part would hold a
      // single point.
      const QPolygon part = line.mid(first, MaxPoints);
      TParameters parameters;
      parameters.i16(int(part.size()));
      record(Polyline, points(parameters, part));
    }
  }
  // A single polygon uses the plain Polygon record. Several polygons use PolyPolygon, where all
  // counts come before all points. Each polygon is cut to its first MaxPoints points in both its
  // count and its points, so the two always agree.
  void writePolyPolygon(const QList<QPolygon> &polygons) override {
    TParameters parameters;
    if (polygons.size() == 1) {
      const QPolygon polygon = polygons.first().mid(0, MaxPoints);
      parameters.i16(int(polygon.size()));
      record(Polygon, points(parameters, polygon));
      return;
    }
    parameters.u16(quint16(polygons.size()));
    for (const QPolygon &polygon : polygons) parameters.u16(quint16(std::min(polygon.size(), MaxPoints)));
    for (const QPolygon &polygon : polygons) points(parameters, polygon.mid(0, MaxPoints));
    record(PolyPolygon, parameters);
  }
  void writeRectangle(const QRect &rect) override {
    TParameters parameters;
    record(Rectangle, box(parameters, rect));
  }
  void writeEllipse(const QRect &rect) override {
    TParameters parameters;
    record(Ellipse, box(parameters, rect));
  }
  void writeText(const QPoint &baseline, const QString &text, const QList<int> &advances) override {
    // 8-bit text: characters beyond Latin-1 show as "?".
    const QByteArray bytes = text.toLatin1();
    TParameters parameters;
    // The string bytes are padded to an even length before the advances, one 16-bit value per
    // character. The base class has already sized advances to the text's length.
    parameters.i16(baseline.y()).i16(baseline.x()).i16(int(bytes.size())).u16(0).bytes(bytes).padTo(2);
    for (const int advance : advances) parameters.i16(advance);
    record(ExtTextOut, parameters);
  }
  // Parameters run in reverse: the raster operation and colour usage, then the image's full height
  // and width from origin 0, 0, then the target's height, width, y and x. The bitmap header and
  // the bottom-up pixel rows follow.
  void writeImage(const QRect &target, const QImage &image) override {
    QByteArray info;
    const QByteArray bits = DeviceIndependentBitmap(image, &info);
    TParameters parameters;
    parameters.u32(SourceCopy).u16(DibRgbColors).i16(image.height()).i16(image.width()).i16(0).i16(0);
    parameters.i16(target.height()).i16(target.width()).i16(target.y()).i16(target.x());
    record(StretchDib, parameters.bytes(info).bytes(bits));
  }
  void writeEndOfFile() override { record(EndOfFile); }

  // The checksum is the XOR of the ten 16-bit words written before it: the key (2 words), a zero
  // word, the four bounds, the units per inch and the 32-bit zero (2 words).
  QByteArray header() const override {
    constexpr quint32 PlaceableKey = 0x9AC6CDD7;
    TParameters placeable;
    placeable.u32(PlaceableKey).u16(0).i16(0).i16(0);
    placeable.i16(Pixels.width() * UnitsPerPixel).i16(Pixels.height() * UnitsPerPixel);
    // One pixel spans UnitsPerPixel logical units at 96 pixels per inch, so 10 units per pixel
    // gives 960.
    placeable.u16(quint16(96 * UnitsPerPixel)).u32(0);
    quint16 checksum = 0;
    for (int word = 0; word < 10; ++word)
      checksum ^= qFromLittleEndian<quint16>(placeable.data().constData() + 2 * word);
    placeable.u16(checksum);

    constexpr quint16 HeaderWords = 9;
    TParameters header;
    header.u16(1).u16(HeaderWords).u16(0x0300);
    // The size in words counts this 9-word header and the records but not the placeable header.
    // Records always has an even byte length, because record() pads each one to whole words.
    header.u32(static_cast<quint32>(HeaderWords + Records.size() / 2));
    // ObjectSlots is the object table size the player must provide, and LargestRecord is in words,
    // the unit that record() counts in.
    header.u16(quint16(ObjectSlots)).u32(static_cast<quint32>(LargestRecord)).u16(0);
    return placeable.data() + header.data();
  }
};

// ----------------------------------------------------------------------------------
// Enhanced metafile: 32-bit records, sizes in bytes, mapped from logical units to the
// pixels of a 96 dots-per-inch reference device.

class TEmfEncoder final : public TMetafileEncoder {
 public:
  TEmfEncoder(QSize pixels, int unitsPerPixel) : TMetafileEncoder(pixels, unitsPerPixel, 1) {}

 private:
  enum Type : quint32 {
    Header = 1,
    Polygon = 3,
    Polyline = 4,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    EndOfFile = 14,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    IntersectClipRect = 30,
    SaveDC = 33,
    RestoreDC = 34,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyPolygon16 = 91,
  };
  // The reference device: 96 dots per inch, 1920 by 960 pixels, 508 by 254 mm.
  static constexpr int DeviceWidth = 1920, DeviceHeight = 960;
  static constexpr int DeviceWidthMm = 508, DeviceHeightMm = 254;
  // 8 bytes of record head plus the 100 bytes that header() writes after it.
  static constexpr quint32 HeaderSize = 108;

  // A record holds a 32-bit type and a 32-bit byte size that includes the 8-byte head, with
  // parameters padded to a multiple of 4. For example, 6 parameter bytes become 8, so the size is
  // 16.
  void record(Type type, const TParameters &parameters = {}) {
    QByteArray data = parameters.data();
    while (data.size() % 4) data.append('\0');
    const qint64 size = 8 + data.size();
    TParameters head;
    head.u32(type).u32(static_cast<quint32>(size));
    Records += head.data() + data;
    countRecord(size);
  }
  // Unlike the WMF box, the order is left, top, right, bottom, with right and bottom one past the
  // last pixel.
  static TParameters &rectl(TParameters &parameters, const QRect &rect) {
    return parameters.i32(rect.x()).i32(rect.y()).i32(rect.x() + rect.width()).i32(rect.y() + rect.height());
  }
  // short16 picks 16-bit pairs for the ...16 record variants and 32-bit pairs otherwise. Callers
  // pass true only after Fits16 has accepted the bounds, so no clamping happens.
  static TParameters &points(TParameters &parameters, const QPolygon &polygon, bool short16) {
    for (const QPoint &point : polygon)
      short16 ? parameters.i16(point.x()).i16(point.y()) : parameters.i32(point.x()).i32(point.y());
    return parameters;
  }

  // The window spans the picture in logical units and the viewport spans it in pixels, so at 10
  // units per pixel a logical coordinate of 100 lands on pixel 10.
  void writeSetup() override {
    record(SetMapMode, TParameters().u32(MapModeAnisotropic));
    record(SetWindowOrgEx, TParameters().i32(0).i32(0));
    record(SetWindowExtEx,
           TParameters().i32(Pixels.width() * UnitsPerPixel).i32(Pixels.height() * UnitsPerPixel));
    record(SetViewportOrgEx, TParameters().i32(0).i32(0));
    record(SetViewportExtEx, TParameters().i32(Pixels.width()).i32(Pixels.height()));
    record(SetBkMode, TParameters().u32(BackgroundTransparent));
    record(SetTextAlign, TParameters().u32(TextAlignBaseline));
  }
  // Unlike WMF, these creation records carry the slot index from freeIndex, numbered from the 1
  // that the constructor passes.
  void writeCreate(quint32 index, TObjectKind kind) override {
    switch (kind) {
      case TObjectKind::Pen:
        record(
            CreatePen,
            TParameters().u32(index).u32(quint32(Pen.Style)).i32(Pen.Width).i32(0).u32(ColorRef(Pen.Color)));
        break;
      case TObjectKind::Brush:
        record(CreateBrushIndirect, TParameters()
                                        .u32(index)
                                        .u32(Brush.Null ? BrushNull : BrushSolid)
                                        .u32(ColorRef(Brush.Color))
                                        .u32(0));
        break;
      case TObjectKind::Font: {
        TParameters font;
        font.u32(index).i32(-Font.Height).i32(0).i32(Font.Escapement).i32(Font.Escapement).i32(Font.Weight);
        // Default character set: the text is Unicode.
        font.u8(Font.Italic).u8(Font.Underline).u8(Font.StrikeOut).u8(1).u8(0).u8(0).u8(0).u8(0);
        // The face is stored as 32 UTF-16 units: at most 31 from the name, with zeros after them.
        const QString face = Font.Face.left(FaceNameLength - 1);
        for (int i = 0; i < FaceNameLength; ++i) font.u16(i < face.size() ? face.at(i).unicode() : 0);
        record(ExtCreateFontIndirectW, font);
        break;
      }
    }
  }
  void writeSelect(quint32 index) override { record(SelectObject, TParameters().u32(index)); }
  void writeDelete(quint32 index) override { record(DeleteObject, TParameters().u32(index)); }
  void writeTextColor(QRgb color) override { record(SetTextColor, TParameters().u32(ColorRef(color))); }
  void writeFillMode(bool winding) override {
    record(SetPolyFillMode, TParameters().u32(winding ? FillWinding : FillAlternate));
  }
  void writeSaveDC() override { record(SaveDC); }
  void writeRestoreDC() override { record(RestoreDC, TParameters().i32(-1)); }
  void writeIntersectClip(const QRect &clip) override {
    TParameters parameters;
    record(IntersectClipRect, rectl(parameters, clip));
  }
  // The point count is 32-bit, so the line goes into a single record, and its bounds decide
  // whether the points are 16-bit or 32-bit.
  void writePolyline(const QPolygon &line) override {
    const QRect bounds = line.boundingRect();
    const bool short16 = Fits16(bounds);
    TParameters parameters;
    rectl(parameters, bounds).u32(quint32(line.size()));
    record(short16 ? Polyline16 : Polyline, points(parameters, line, short16));
  }
  // One box over all the polygons sets a single point width for the whole record. For several
  // polygons the record holds the polygon count, the total point count, each polygon's count, and
  // then all the points.
  void writePolyPolygon(const QList<QPolygon> &polygons) override {
    const QRect bounds = BoundsOf(polygons);
    const bool short16 = Fits16(bounds);
    TParameters parameters;
    rectl(parameters, bounds);
    if (polygons.size() == 1) {
      parameters.u32(quint32(polygons.first().size()));
      record(short16 ? Polygon16 : Polygon, points(parameters, polygons.first(), short16));
      return;
    }
    qsizetype total = 0;
    for (const QPolygon &polygon : polygons) total += polygon.size();
    parameters.u32(quint32(polygons.size())).u32(quint32(total));
    for (const QPolygon &polygon : polygons) parameters.u32(quint32(polygon.size()));
    for (const QPolygon &polygon : polygons) points(parameters, polygon, short16);
    record(short16 ? PolyPolygon16 : PolyPolygon, parameters);
  }
  void writeRectangle(const QRect &rect) override {
    TParameters parameters;
    record(Rectangle, rectl(parameters, rect));
  }
  void writeEllipse(const QRect &rect) override {
    TParameters parameters;
    record(Ellipse, rectl(parameters, rect));
  }
  // The bounds run from Font.Height above the baseline down to the baseline and are as wide as the
  // advances add up to. The string begins FixedSize bytes into the record and the advances follow
  // it padded to 4 bytes, so 3 characters take 6 bytes padded to 8 and the advances start at byte
  // 84.
  void writeText(const QPoint &baseline, const QString &text, const QList<int> &advances) override {
    constexpr quint32 GraphicsModeCompatible = 1;
    constexpr quint32 FixedSize = 76;  // the record up to its string
    const quint32 chars = quint32(text.size());
    const quint32 stringBytes = (2 * chars + 3) / 4 * 4;
    int width = 0;
    for (const int advance : advances) width += advance;
    TParameters parameters;
    rectl(parameters, QRect(baseline.x(), baseline.y() - Font.Height, width, Font.Height));
    parameters.u32(GraphicsModeCompatible).f32(0).f32(0);
    parameters.i32(baseline.x()).i32(baseline.y()).u32(chars).u32(FixedSize).u32(0);
    parameters.i32(0).i32(0).i32(-1).i32(-1).u32(FixedSize + stringBytes);
    for (const QChar c : text) parameters.u16(c.unicode());
    parameters.padTo(4);
    for (const int advance : advances) parameters.i32(advance);
    record(ExtTextOutW, parameters);
  }
  // The bitmap header sits right after the 80 fixed bytes and the pixel rows right after the
  // header, so with the 40-byte header from DeviceIndependentBitmap the rows start at byte 120 of
  // the record.
  void writeImage(const QRect &target, const QImage &image) override {
    constexpr quint32 FixedSize = 80;  // the record up to its bitmap header
    QByteArray info;
    const QByteArray bits = DeviceIndependentBitmap(image, &info);
    TParameters parameters;
    rectl(parameters, target);
    parameters.i32(target.x()).i32(target.y()).i32(0).i32(0).i32(image.width()).i32(image.height());
    parameters.u32(FixedSize).u32(quint32(info.size())).u32(FixedSize + quint32(info.size()));
    parameters.u32(quint32(bits.size())).u32(DibRgbColors).u32(SourceCopy);
    parameters.i32(target.width()).i32(target.height());
    record(StretchDiBits, parameters.bytes(info).bytes(bits));
  }
  void writeEndOfFile() override {
    constexpr quint32 Size = 20;
    // The record is 20 bytes, the 8-byte head plus these three words, and its last word repeats
    // that size.
    record(EndOfFile, TParameters().u32(0).u32(Size - 4).u32(Size));
  }

  // The first box is the picture in pixels with inclusive corners. The second is the frame in
  // hundredths of a millimetre at 96 dots per inch: 800 pixels give qRound(800 * 2540 / 96) =
  // 21167, written as 21166.
  QByteArray header() const override {
    constexpr quint32 Signature = 0x464D4520;  // " EMF"
    const auto hundredthsMm = [](int pixels) { return qRound(pixels * 2540.0 / 96.0); };
    TParameters parameters;
    parameters.i32(0).i32(0).i32(Pixels.width() - 1).i32(Pixels.height() - 1);
    parameters.i32(0).i32(0).i32(hundredthsMm(Pixels.width()) - 1).i32(hundredthsMm(Pixels.height()) - 1);
    parameters.u32(Signature).u32(0x00010000);
    parameters.u32(static_cast<quint32>(HeaderSize + Records.size()))
        .u32(static_cast<quint32>(RecordCount + 1));
    // At least one object slot is reported even when no object was created.
    parameters.u16(quint16(std::max<quint32>(ObjectSlots, 1))).u16(0);
    parameters.u32(0).u32(0).u32(0);  // no description, no palette
    parameters.i32(DeviceWidth).i32(DeviceHeight).i32(DeviceWidthMm).i32(DeviceHeightMm);
    parameters.u32(0).u32(0).u32(0);  // no pixel format, no OpenGL
    // The reference device's size once more, in micrometres: 508000 by 254000.
    parameters.u32(DeviceWidthMm * 1000).u32(DeviceHeightMm * 1000);
    TParameters head;
    head.u32(Header).u32(HeaderSize);
    return head.data() + parameters.data();
  }
};

// Liang-Barsky: the part of the segment from a to b inside rect, as fractions of it.
bool ClipSegment(const QPointF &a, const QPointF &b, const QRectF &rect, double &enter, double &leave) {
  enter = 0;
  leave = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - rect.left(), rect.right() - a.x(), a.y() - rect.top(), rect.bottom() - a.y()};
  // Each edge narrows the range from enter to leave. Where the segment runs inward (p < 0), t
  // raises enter, and where it runs outward, t lowers leave. A segment parallel to an edge is
  // rejected only if it lies outside that edge. For example, (-5, 5) to (5, 5) in (0, 0)-(10, 10)
  // gives enter 0.5 and leave 1.
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      enter = std::max(enter, t);
    else
      leave = std::min(leave, t);
    if (enter > leave) return false;
  }
  return true;
}

}  // namespace

// ----------------------------------------------------------------------------------

std::unique_ptr<TMetafileEncoder> TMetafileEncoder::create(TMetafileFormat format, QSize pixels,
                                                           int unitsPerPixel) {
  // Any format other than Wmf gives the enhanced encoder.
  if (format == TMetafileFormat::Wmf) return std::make_unique<TWmfEncoder>(pixels, unitsPerPixel);
  return std::make_unique<TEmfEncoder>(pixels, unitsPerPixel);
}

// UnitsPerPixel is kept at least 1, so zero or negative input still divides the picture into whole
// units. The first object index is 0 for WMF and 1 for EMF, as the subclasses pass it.
TMetafileEncoder::TMetafileEncoder(QSize pixels, int unitsPerPixel, quint32 firstObjectIndex)
    : Pixels(pixels), UnitsPerPixel(std::max(unitsPerPixel, 1)), FirstObjectIndex(firstObjectIndex) {}

TMetafileEncoder::~TMetafileEncoder() = default;

void TMetafileEncoder::setClip(const std::optional<QRect> &clip) {
  // Equal clips, including two nullopts, write nothing.
  if (clip == Clip) return;
  // Setup must come before the first SaveDC, so it is started here too.
  start();
  // The clip lives in a saved copy of the device context; restoring it lifts the clip
  // and brings back the objects selected when it was saved.
  if (Clip) {
    writeRestoreDC();
    Selected = SavedSelected;
  }
  Clip = clip;
  if (!Clip) return;
  writeSaveDC();
  // SavedSelected holds what the restore will bring back, so dropUnusedObjects keeps treating
  // those objects as in use while the clip lasts.
  SavedSelected = Selected;
  writeIntersectClip(*Clip);
}

void TMetafileEncoder::polyline(const QPolygon &points) {
  // Fewer than two points, or a null pen, draws nothing and writes no setup or objects.
  if (points.size() < 2 || Pen.Style == TMetaPen::TStyle::Null) return;
  start();
  usePen();
  writePolyline(points);
}

void TMetafileEncoder::polyPolygon(const QList<QPolygon> &polygons) {
  QList<QPolygon> shapes;
  // Polygons with fewer than three points are dropped before anything is written, and if none
  // remain the call writes nothing.
  for (const QPolygon &polygon : polygons)
    if (polygon.size() >= 3) shapes.append(polygon);
  if (shapes.isEmpty()) return;
  start();
  usePen();
  useBrush();
  // The shape record draws with whatever is selected at that point, so pen, brush and fill mode
  // are brought up to date first.
  useFillMode();
  writePolyPolygon(shapes);
}

void TMetafileEncoder::rectangle(const QRect &rect) {
  if (rect.isEmpty()) return;
  start();
  usePen();
  useBrush();
  writeRectangle(rect);
}

void TMetafileEncoder::ellipse(const QRect &rect) {
  if (rect.isEmpty()) return;
  start();
  usePen();
  useBrush();
  writeEllipse(rect);
}

void TMetafileEncoder::text(const QPoint &baseline, const QString &text, const QList<int> &advances) {
  if (text.isEmpty()) return;
  start();
  useFont();
  useTextColor();
  // Advances are padded with zeros or cut to one per character, so the writers always get exactly
  // text.size() widths.
  QList<int> widths = advances;
  widths.resize(text.size(), 0);
  writeText(baseline, text, widths);
}

void TMetafileEncoder::image(const QRect &target, const QImage &image) {
  if (target.isEmpty() || image.isNull()) return;
  start();
  // Images use no pen, brush or font, so none is selected first.
  writeImage(target, image);
}

// A second call returns an empty array. Lifting the clip first writes the RestoreDC that matches
// the last SaveDC, ahead of the end-of-file record.
QByteArray TMetafileEncoder::finish() {
  if (Finished) return {};
  start();
  setClip(std::nullopt);
  writeEndOfFile();
  Finished = true;
  return header() + Records;
}

void TMetafileEncoder::countRecord(qint64 size) {
  ++RecordCount;
  LargestRecord = std::max(LargestRecord, size);
}

// Red goes in the low byte, then green and blue, and alpha is dropped: red 0x12, green 0x34 and
// blue 0x56 give 0x00563412.
quint32 TMetafileEncoder::ColorRef(QRgb color) {
  return quint32(qRed(color)) | quint32(qGreen(color)) << 8 | quint32(qBlue(color)) << 16;
}

// The image is converted to 24-bit BGR and its rows are written bottom-up. The 40-byte info header
// gives a positive height, 1 plane, 24 bits, a zero compression field, the byte size of the rows,
// and zero resolution and palette fields.
QByteArray TMetafileEncoder::DeviceIndependentBitmap(const QImage &image, QByteArray *infoHeader) {
  const QImage rows = image.convertToFormat(QImage::Format_BGR888);
  // Rows of a bitmap are whole 32-bit words long, as QImage's scan lines are.
  const qsizetype stride = (qsizetype(rows.width()) * 3 + 3) / 4 * 4;
  QByteArray bits;
  bits.reserve(stride * rows.height());
  for (int y = rows.height() - 1; y >= 0; --y) {
    // Only width * 3 bytes are copied, since the scan line may carry padding of its own.
    QByteArray row(reinterpret_cast<const char *>(rows.constScanLine(y)), rows.width() * 3);
    row.resize(stride, '\0');
    bits += row;
  }
  constexpr quint32 InfoHeaderSize = 40;
  TParameters info;
  info.u32(InfoHeaderSize).i32(rows.width()).i32(rows.height()).u16(1).u16(24).u32(0);
  info.u32(quint32(bits.size())).i32(0).i32(0).u32(0).u32(0);
  *infoHeader = info.data();
  return bits;
}

// Runs once, on the first drawing call or at finish. Selected is reset to the formats' initial
// state so that useTextColor and useFillMode write a record only on an actual change.
void TMetafileEncoder::start() {
  if (Started) return;
  Started = true;
  writeSetup();
  // Both formats start with alternate filling and a black text colour.
  Selected.Winding = false;
  Selected.TextColor = qRgb(0, 0, 0);
}

void TMetafileEncoder::usePen() {
  // The key holds every field written into the pen record, so two pens share a cached object only
  // when their records would be identical.
  const TParameters key = TParameters().u8(quint8(Pen.Style)).i32(Pen.Width).u32(Pen.Color);
  select(TObjectKind::Pen, key.data(), Selected.Pen);
}

void TMetafileEncoder::useBrush() {
  // A null brush keys its colour as 0, so null brushes of any colour share one object.
  const TParameters key = TParameters().u8(Brush.Null).u32(Brush.Null ? 0 : Brush.Color);
  select(TObjectKind::Brush, key.data(), Selected.Brush);
}

void TMetafileEncoder::useFont() {
  TParameters key;
  key.i32(Font.Height).i32(Font.Escapement).i32(Font.Weight);
  // The face is keyed in full as UTF-8, so two names that differ only beyond the stored 31
  // characters still get separate objects.
  key.u8(Font.Italic).u8(Font.Underline).u8(Font.StrikeOut).bytes(Font.Face.toUtf8());
  select(TObjectKind::Font, key.data(), Selected.Font);
}

void TMetafileEncoder::useTextColor() {
  if (Selected.TextColor == TextColor) return;
  writeTextColor(TextColor);
  Selected.TextColor = TextColor;
}

void TMetafileEncoder::useFillMode() {
  if (Selected.Winding == Winding) return;
  writeFillMode(Winding);
  Selected.Winding = Winding;
}

// Objects of different kinds never share a key: the kind leads it.
void TMetafileEncoder::select(TObjectKind kind, const QByteArray &description,
                              std::optional<quint32> &selected) {
  const QByteArray key = char(kind) + description;
  auto cached =
      std::find_if(Objects.begin(), Objects.end(), [&](const TCachedObject &o) { return o.Key == key; });
  if (cached == Objects.end()) {
    // Lookup is linear over the cache. Once it holds 256 objects, all but those selected now or
    // saved are deleted, which is at most six, so at least 250 slots are freed for reuse.
    if (Objects.size() >= MaxLiveObjects) dropUnusedObjects();
    const quint32 index = freeIndex();
    writeCreate(index, kind);
    cached = Objects.insert(Objects.end(), {key, index});
  }
  // An object already held in this state slot is not selected again.
  if (selected == cached->Index) return;
  writeSelect(cached->Index);
  selected = cached->Index;
}

// Players put a new object into the lowest free slot of their table, so the encoder
// numbers them the same way.
quint32 TMetafileEncoder::freeIndex() {
  // Reuses the lowest slot that dropUnusedObjects freed, or else appends a new one. ObjectSlots
  // grows to the highest index plus one, so with FirstObjectIndex 1 and slots 0 to 2 in use it is
  // 4.
  const auto free = std::find(SlotUsed.begin(), SlotUsed.end(), false);
  const auto slot = static_cast<quint32>(free - SlotUsed.begin());
  if (free == SlotUsed.end())
    SlotUsed.push_back(true);
  else
    *free = true;
  const quint32 index = FirstObjectIndex + slot;
  ObjectSlots = std::max(ObjectSlots, index + 1);
  return index;
}

void TMetafileEncoder::dropUnusedObjects() {
  // Drawing calls and a pending RestoreDC still refer to objects selected now or in the saved
  // state by index, so those objects are kept.
  const auto inUse = [this](quint32 index) {
    for (const TState *state : {&Selected, &SavedSelected})
      for (const std::optional<quint32> &object : {state->Pen, state->Brush, state->Font})
        if (object == index) return true;
    return false;
  };
  std::erase_if(Objects, [&](const TCachedObject &object) {
    if (inUse(object.Index)) return false;
    writeDelete(object.Index);
    // Freeing the slot lets freeIndex hand it to the next new object.
    SlotUsed[object.Index - FirstObjectIndex] = false;
    return true;
  });
}

// ----------------------------------------------------------------------------------

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::u8(quint8 value) {
  // Each writer appends to Data in little-endian order and returns *this, so parameters can be
  // chained in record order.
  Data.append(char(value));
  return *this;
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::u16(quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  Data.append(bytes, 2);
  return *this;
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::i16(int value) {
  // The value is clamped before narrowing, so 70000 is written as 32767 rather than wrapping to
  // 4464.
  return u16(static_cast<quint16>(Saturated16(value)));
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::u32(quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  Data.append(bytes, 4);
  return *this;
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::i32(qint32 value) {
  // The bit pattern is kept, so -1 becomes 0xFFFFFFFF.
  return u32(static_cast<quint32>(value));
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::f32(float value) {
  quint32 bits;
  // The float's bit pattern is written as a 32-bit word.
  std::memcpy(&bits, &value, sizeof bits);
  return u32(bits);
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::bytes(const QByteArray &data) {
  Data.append(data);
  return *this;
}

TMetafileEncoder::TParameters &TMetafileEncoder::TParameters::padTo(int multiple) {
  while (Data.size() % multiple) Data.append('\0');
  return *this;
}

// Each segment is clipped on its own. Consecutive clipped segments are joined into one part while
// each starts where the last one ended inside the rectangle. A segment that enters from outside
// starts a new part, one that leaves closes its part, and parts shorter than two points are
// dropped.
QList<QPolygonF> ClipPolyline(const QPolygonF &polyline, const QRectF &rect) {
  QList<QPolygonF> parts;
  QPolygonF part;
  for (qsizetype i = 0; i + 1 < polyline.size(); ++i) {
    const QPointF a = polyline.at(i), b = polyline.at(i + 1);
    double enter, leave;
    if (!ClipSegment(a, b, rect, enter, leave)) continue;
    const QPointF from = a + (b - a) * enter, to = a + (b - a) * leave;
    // For example, take (-5, 5), (5, 5), (15, 5) in (0, 0)-(10, 10). The first segment enters at
    // 0.5 and starts the part at (0, 5). The second leaves at 0.5, so the part (0, 5), (5, 5),
    // (10, 5) is emitted and cleared.
    if (part.isEmpty() || part.last() != from || enter > 0) {
      if (part.size() >= 2) parts.append(part);
      part = QPolygonF{from};
    }
    part.append(to);
    if (leave < 1) {
      parts.append(part);
      part.clear();
    }
  }
  if (part.size() >= 2) parts.append(part);
  return parts;
}
