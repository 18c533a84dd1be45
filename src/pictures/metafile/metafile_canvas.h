#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <vector>

// The drawing state of a metafile device context and the drawing calls both
// metafile kinds share, carried out on a QPainter. Coordinates given to the
// calls are logical; the state maps them through world, page (window to
// viewport) and device-to-image transforms.

namespace metafile {

// GDI constants used by both kinds.
enum MapMode : int {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic
};
enum TextAlign : quint32 {
    TaUpdateCp = 0x01,
    TaRight = 0x02,
    TaCenter = 0x06,
    TaBottom = 0x08,
    TaBaseline = 0x18
};
enum TextOption : quint32 { EtoOpaque = 0x02, EtoClipped = 0x04, EtoPdy = 0x2000 };
enum ArcKind { Arc, Chord, Pie };
enum RegionMode { RgnAnd = 1, RgnOr, RgnXor, RgnDiff, RgnCopy };

struct Pen {
    Qt::PenStyle style = Qt::SolidLine;
    QColor color = Qt::black;
    double width = 0; // logical units; 0 is one device pixel
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
};

struct Brush {
    bool null = false;
    QColor color = Qt::white;
    int hatch = -1; // HS_* when hatched
    QImage pattern;
};

struct Font {
    double height = 0; // logical; negative: em height, positive: cell height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0; // tenths of a degree
    int charset = 1;
    QString face;
};

struct GdiObject {
    enum Kind { Empty, PenObject, BrushObject, FontObject, OtherObject };
    Kind kind = Empty;
    Pen pen;
    Brush brush;
    Font font;
};

struct DcState {
    Pen pen;
    Brush brush;
    Font font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaqueBackground = true;
    quint32 textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int mapMode = MmText;
    QPointF windowOrg;
    QPointF viewportOrg;
    QSizeF windowExt{1, 1};
    QSizeF viewportExt{1, 1};
    QTransform world;
    bool clipped = false;
    QPainterPath clip; // image coordinates
    QPointF position;
    bool clockwise = false;
    bool smoothStretch = false; // HALFTONE; the other modes repeat pixels
};

class Canvas
{
public:
    // deviceToImage maps the reference device's pixels onto the image;
    // pixelsPerMm is the device's resolution, for the fixed map modes.
    Canvas(QImage &image, const QTransform &deviceToImage, double pixelsPerMm);

    DcState dc;

    // The object table: EMF names slots, WMF takes the lowest free one.
    GdiObject *object(quint32 index);
    void putObject(quint32 index, const GdiObject &object);
    quint32 firstFreeObject() const;
    void deleteObject(quint32 index);
    void select(const GdiObject &object);

    QTransform logicalToImage() const;
    QTransform deviceToImage() const { return m_deviceToImage; }

    void save();
    void restore(int which);

    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF &points);
    void polylineTo(const QPolygonF &points);
    void polygon(const QPolygonF &points);
    void polyPolygon(const QList<QPolygonF> &polygons);
    void polyPolyline(const QList<QPolygonF> &lines);
    void polyBezier(const QPolygonF &points);
    void polyBezierTo(const QPolygonF &points);
    // Points with PT_* types: moves, lines, Bézier triples, figure closes.
    void polyDraw(const QPolygonF &points, const QByteArray &types);
    void rectangle(const QRectF &box);
    void roundRect(const QRectF &box, const QSizeF &corner);
    void ellipse(const QRectF &box);
    void arc(ArcKind kind, const QRectF &box, QPointF start, QPointF end);
    void arcTo(const QRectF &box, QPointF start, QPointF end);
    void angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF p, const QColor &color);

    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();
    void selectClipPath(int mode);

    // Fills a logical rectangle with the brush (PATCOPY) or a fixed colour.
    void fillRect(const QRectF &box, const QColor *colour = nullptr);
    // Fills logical rectangles (a region) with a brush.
    void fillRegion(const QList<QRectF> &rects, const Brush &brush);
    void image(const QRectF &dest, const QImage &picture, const QRectF &source, quint32 rop,
               double opacity = 1);
    void text(QPointF reference, const QString &text, const QList<double> &advances,
              quint32 options, const QRectF *box);

    void intersectClip(const QRectF &box);
    void excludeClip(const QRectF &box);
    void offsetClip(QPointF offset);
    void setClipRegion(const QList<QRectF> &deviceRects, int mode);

private:
    QTransform pageTransform() const;
    void prepare();
    QPen qpen(const Pen &pen, const QTransform &t) const;
    QBrush qbrush(const Brush &brush) const;
    void shape(const QPainterPath &path, bool fill, bool stroke);
    void draw(QPainterPath path, bool fill, bool stroke);
    void combineClip(const QPainterPath &area, int mode);
    void continueFigure();
    void lineToArc(const QPainterPath &arc);
    QPainterPath arcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end,
                         QPointF *endPoint) const;

    QImage &m_image;
    QPainter m_painter;
    QTransform m_deviceToImage;
    double m_pixelsPerMm;
    std::vector<GdiObject> m_objects;
    QList<DcState> m_saved;
    bool m_inPath = false;
    bool m_figureOpen = false;
    QPainterPath m_path;
};

} // namespace metafile

namespace metafile {
// 8-bit text of a font with the given character set. The pictures come from
// Russian systems, whose ANSI code page is 1251, so the default and ANSI sets
// read as 1251 too.
QString decodeAnsiText(QByteArrayView bytes, int charset);
} // namespace metafile
