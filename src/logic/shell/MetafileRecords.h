#pragma once

// Windows metafiles (WMF) and enhanced metafiles (EMF), written record by record.
//
// A picture is given as shapes in logical units, unitsPerPixel of them to a pixel at
// 96 dots per inch, so that lines keep their sub-pixel positions. Every shape is drawn
// with the pen, brush, font and text colour set last: the encoder creates one graphics
// object for every distinct pen, brush and font, selects it when the drawing needs
// another one, and gives the finished file, header first, as bytes.
//
// The WMF file carries a placeable header (its size and resolution) and stores
// coordinates in 16 bits; the EMF file uses 16-bit records where the coordinates fit
// and 32-bit ones where they do not. Qt Core and Gui only.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

enum class TMetafileFormat { Wmf, Emf };

struct TMetaPen {
  enum class TStyle : quint8 { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Null = 5 };
  TStyle Style = TStyle::Solid;
  int Width = 0;  // logical units; 0 draws one pixel of the output device, at any scale
  QRgb Color = 0;
  friend bool operator==(const TMetaPen &, const TMetaPen &) = default;
};

struct TMetaBrush {
  bool Null = true;
  QRgb Color = 0;
  friend bool operator==(const TMetaBrush &, const TMetaBrush &) = default;
};

struct TMetaFont {
  QString Face;
  int Height = 0;      // character height (the em) in logical units
  int Escapement = 0;  // direction of the baseline, tenths of a degree counter-clockwise
  int Weight = 400;    // 400 normal, 700 bold
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TMetaFont &, const TMetaFont &) = default;
};

class TMetafileEncoder {
 public:
  // pixels: the picture's size at 96 dots per inch.
  static std::unique_ptr<TMetafileEncoder> create(TMetafileFormat format, QSize pixels, int unitsPerPixel);
  virtual ~TMetafileEncoder();

  TMetafileEncoder(const TMetafileEncoder &) = delete;
  TMetafileEncoder &operator=(const TMetafileEncoder &) = delete;

  void setPen(const TMetaPen &pen) { Pen = pen; }
  void setBrush(const TMetaBrush &brush) { Brush = brush; }
  void setFont(const TMetaFont &font) { Font = font; }
  void setTextColor(QRgb color) { TextColor = color; }
  // Winding or alternate (even-odd) filling of polygons.
  void setWindingFill(bool winding) { Winding = winding; }
  // Limits the shapes after it to a rectangle, or lifts the limit.
  void setClip(const std::optional<QRect> &clip);

  void polyline(const QPolygon &points);
  // Polygons filled with the brush as one shape (holes stay open) and outlined with the pen.
  void polyPolygon(const QList<QPolygon> &polygons);
  void rectangle(const QRect &rect);
  void ellipse(const QRect &rect);
  // Text with its baseline starting at baseline; advances has one entry per UTF-16 unit.
  void text(const QPoint &baseline, const QString &text, const QList<int> &advances);
  void image(const QRect &target, const QImage &image);

  // The whole file. The encoder takes no more shapes afterwards.
  QByteArray finish();

 protected:
  TMetafileEncoder(QSize pixels, int unitsPerPixel, quint32 firstObjectIndex);

  // Little-endian parameter bytes of one record.
  class TParameters {
   public:
    TParameters &u8(quint8 value);
    TParameters &u16(quint16 value);
    TParameters &i16(int value);  // saturated to 16 bits
    TParameters &u32(quint32 value);
    TParameters &i32(qint32 value);
    TParameters &f32(float value);
    TParameters &bytes(const QByteArray &data);
    TParameters &padTo(int multiple);
    const QByteArray &data() const { return Data; }

   private:
    QByteArray Data;
  };

  enum class TObjectKind : quint8 { Pen, Brush, Font };

  // Each format's records.
  virtual void writeSetup() = 0;
  virtual void writeCreate(quint32 index,
                           TObjectKind kind) = 0;  // of the object set now (Pen, Brush or Font)
  virtual void writeSelect(quint32 index) = 0;
  virtual void writeDelete(quint32 index) = 0;
  virtual void writeTextColor(QRgb color) = 0;
  virtual void writeFillMode(bool winding) = 0;
  virtual void writeSaveDC() = 0;
  virtual void writeRestoreDC() = 0;
  virtual void writeIntersectClip(const QRect &clip) = 0;
  virtual void writePolyline(const QPolygon &points) = 0;
  virtual void writePolyPolygon(const QList<QPolygon> &polygons) = 0;
  virtual void writeRectangle(const QRect &rect) = 0;
  virtual void writeEllipse(const QRect &rect) = 0;
  virtual void writeText(const QPoint &baseline, const QString &text, const QList<int> &advances) = 0;
  virtual void writeImage(const QRect &target, const QImage &image) = 0;
  // The header (and anything before it) once every record is known; the end-of-file
  // record is written before.
  virtual void writeEndOfFile() = 0;
  virtual QByteArray header() const = 0;

  // Counts a record of size bytes just appended to Records.
  void countRecord(qint64 size);

  static quint32 ColorRef(QRgb color);
  // An uncompressed 24-bit device-independent bitmap: info header, then the rows bottom up.
  static QByteArray DeviceIndependentBitmap(const QImage &image, QByteArray *infoHeader);

  const QSize Pixels;
  const int UnitsPerPixel;
  TMetaPen Pen;
  TMetaBrush Brush;
  TMetaFont Font;
  QByteArray Records;
  int RecordCount = 0;
  qint64 LargestRecord = 0;
  quint32 ObjectSlots = 0;  // the highest object index used, plus one

 private:
  struct TState {
    std::optional<quint32> Pen, Brush, Font;
    std::optional<QRgb> TextColor;
    std::optional<bool> Winding;
  };
  struct TCachedObject {
    QByteArray Key;
    quint32 Index;
  };

  void usePen();
  void useBrush();
  void useFont();
  void useTextColor();
  void useFillMode();
  void select(TObjectKind kind, const QByteArray &description, std::optional<quint32> &selected);
  quint32 freeIndex();
  void dropUnusedObjects();
  void start();

  const quint32 FirstObjectIndex;
  QRgb TextColor = 0;
  bool Winding = false;
  bool Started = false;
  bool Finished = false;
  std::vector<TCachedObject> Objects;
  std::vector<bool> SlotUsed;
  TState Selected;       // what the device context holds now (unknown: none)
  TState SavedSelected;  // what it held when the clip was set, and returns to with it
  std::optional<QRect> Clip;
};

// The parts of a polyline inside rect: every segment that leaves rect is cut at its
// border, and the line goes on as a new part where it comes back.
QList<QPolygonF> ClipPolyline(const QPolygonF &polyline, const QRectF &rect);
