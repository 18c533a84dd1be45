/*
 * Draws GDI-style operations on a QImage with QPainter. The field dc holds the current state,
 * which callers change directly and save and restore stack up; prepare maps logical coordinates
 * through the world, page and device transforms just before painting. Closed shapes and standalone
 * lines go through shape, which paints them at once or, after beginPath, collects them in m_path
 * for a later fill, stroke or clip. The clip is kept in image pixels, so later changes of mapping
 * do not move it. decodeAnsiText, at the end, turns bytes into text by character set.
 */
#include "pictures/metafile/metafile_canvas.h"

#include "daylog/cp1251_lines.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QStringDecoder>
#include <QtMath>
#include <cmath>

namespace metafile {

namespace {
// More slots than any real file uses; a hostile index must not make us
// allocate gigabytes.
constexpr quint32 MaxObjects = 65536;
constexpr int MaxSavedStates = 4096;

double lengthOf(const QTransform &t, QPointF v)
{
    return QLineF(t.map(QPointF(0, 0)), t.map(v)).length();
}

Qt::BrushStyle hatchStyle(int hatch)
{
    switch (hatch) {
    case 0: return Qt::HorPattern;
    case 1: return Qt::VerPattern;
    case 2: return Qt::FDiagPattern;
    case 3: return Qt::BDiagPattern;
    case 4: return Qt::CrossPattern;
    case 5: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

// Angle of a point on the ellipse in Qt's convention (degrees, counter-
// clockwise on screen from three o'clock).
double angleOn(const QRectF &box, QPointF p)
{
    // Dividing by the radii turns the ellipse into a circle first, and y changes sign because it
    // grows downwards while the angle grows upwards. In a box 200 by 100 at the origin, the point
    // (100, 0) gives atan2(1, 0), or 90 degrees.
    const QPointF c = box.center();
    const double rx = box.width() / 2, ry = box.height() / 2;
    if (rx == 0 || ry == 0)
        return 0;
    return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
}
} // namespace

// The painter stays open on image for the life of the canvas, so the image must outlive it. A
// density that is not positive is replaced by 96 dots an inch.
Canvas::Canvas(QImage &image, const QTransform &deviceToImage, double pixelsPerMm)
    : m_image(image), m_painter(&image), m_deviceToImage(deviceToImage),
      m_pixelsPerMm(pixelsPerMm > 0 ? pixelsPerMm : 96 / 25.4)
{
    m_painter.setRenderHint(QPainter::Antialiasing, true);
}

// Null for an index past the table or an empty slot. The pointer goes into the table, so do not
// keep it across putObject, which may move the slots.
GdiObject *Canvas::object(quint32 index)
{
    if (index >= m_objects.size() || m_objects[index].kind == GdiObject::Empty)
        return nullptr;
    return &m_objects[index];
}

void Canvas::putObject(quint32 index, const GdiObject &object)
{
    if (index >= MaxObjects)
        return;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = object;
}

quint32 Canvas::firstFreeObject() const
{
    for (quint32 i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].kind == GdiObject::Empty)
            return i;
    return quint32(m_objects.size());
}

// The slot is cleared but not removed, so the other indexes keep their meaning. An object already
// selected goes on working, as select copied it into dc.
void Canvas::deleteObject(quint32 index)
{
    if (index < m_objects.size())
        m_objects[index] = GdiObject();
}

void Canvas::select(const GdiObject &object)
{
    switch (object.kind) {
    case GdiObject::PenObject: dc.pen = object.pen; break;
    case GdiObject::BrushObject: dc.brush = object.brush; break;
    case GdiObject::FontObject: dc.font = object.font; break;
    default: break;
    }
}

// Maps logical units to device pixels by scale and shift so that windowOrg lands on viewportOrg.
// With a window 1000 wide, a viewport 500 wide, windowOrg 100 and viewportOrg 20, sx is 0.5 and
// the shift 20 - 50 = -30, so x 100 becomes 20.
QTransform Canvas::pageTransform() const
{
    double sx = 1, sy = 1;
    // Logical units of the fixed modes, in millimetres; y grows upwards.
    double mm = 0;
    switch (dc.mapMode) {
    case MmLoMetric: mm = 0.1; break;
    case MmHiMetric: mm = 0.01; break;
    case MmLoEnglish: mm = 0.254; break;
    case MmHiEnglish: mm = 0.0254; break;
    case MmTwips: mm = 25.4 / 1440; break;
    case MmIsotropic:
    case MmAnisotropic:
        if (dc.windowExt.width() != 0)
            sx = dc.viewportExt.width() / dc.windowExt.width();
        if (dc.windowExt.height() != 0)
            sy = dc.viewportExt.height() / dc.windowExt.height();
        if (sx == 0)
            sx = 1;
        if (sy == 0)
            sy = 1;
        // Isotropic mode uses the smaller size for both axes but keeps each sign, so flipped axes
        // stay flipped: 2 and -0.5 become 0.5 and -0.5.
        if (dc.mapMode == MmIsotropic) {
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        break;
    default: break;
    }
    if (mm > 0) {
        sx = mm * m_pixelsPerMm;
        sy = -sx;
    }
    return QTransform(sx, 0, 0, sy, dc.viewportOrg.x() - dc.windowOrg.x() * sx,
                      dc.viewportOrg.y() - dc.windowOrg.y() * sy);
}

QTransform Canvas::logicalToImage() const
{
    // QTransform applies the left factor first: world, then page, then device to image. In another
    // order the shifts would be scaled wrongly.
    return dc.world * pageTransform() * m_deviceToImage;
}

void Canvas::save()
{
    if (m_saved.size() < MaxSavedStates)
        m_saved.append(dc);
}

void Canvas::restore(int which)
{
    // Negative counts back from the last save; positive names a save by its
    // number, the first being 1.
    const qsizetype index = which < 0 ? m_saved.size() + which : qsizetype(which) - 1;
    if (which == 0 || index < 0 || index >= m_saved.size())
        return;
    // The state is taken off the stack together with those saved after it. After three saves, -1
    // restores the third and leaves two, while 1 restores the first and leaves none.
    dc = m_saved[index];
    m_saved.resize(index);
}

// Brings the painter in line with dc, which may have changed since the last drawing. The clip is
// in image pixels, so it must be set while the transform is reset, before the logical one goes in.
void Canvas::prepare()
{
    m_painter.resetTransform();
    if (dc.clipped)
        m_painter.setClipPath(dc.clip);
    else
        m_painter.setClipping(false);
    m_painter.setTransform(logicalToImage());
}

QPen Canvas::qpen(const Pen &pen, const QTransform &t) const
{
    if (pen.style == Qt::NoPen)
        return Qt::NoPen;
    QPen q(pen.color);
    q.setStyle(pen.style);
    q.setCapStyle(pen.cap);
    q.setJoinStyle(pen.join);
    // GDI never draws a line thinner than a device pixel.
    const double scale = std::sqrt(std::abs(t.determinant()));
    const double width = std::abs(pen.width);
    // Also takes in width 0 and NaN. A pen 10 wide under a scale of 0.05 would be half a pixel, so
    // it becomes a cosmetic pen of 1, whose width ignores the transform.
    if (!(width * scale >= 1) || !std::isfinite(width * scale)) {
        q.setWidthF(1);
        q.setCosmetic(true);
    } else {
        q.setWidthF(width);
    }
    return q;
}

QBrush Canvas::qbrush(const Brush &brush) const
{
    if (brush.null)
        return Qt::NoBrush;
    if (!brush.pattern.isNull())
        return QBrush(brush.pattern);
    return QBrush(brush.color, hatchStyle(brush.hatch));
}

void Canvas::draw(QPainterPath path, bool fill, bool stroke)
{
    prepare();
    path.setFillRule(dc.fillRule);
    if (fill && !dc.brush.null) {
        // A hatch leaves gaps; in opaque mode they show the background colour, so that is laid
        // down first.
        if (dc.brush.hatch >= 0 && dc.opaqueBackground)
            m_painter.fillPath(path, dc.bkColor);
        m_painter.fillPath(path, qbrush(dc.brush));
    }
    if (stroke && dc.pen.style != Qt::NoPen)
        m_painter.strokePath(path, qpen(dc.pen, m_painter.transform()));
}

// The fork between painting now and recording. In a path the fill and stroke flags are ignored, as
// the call that ends the path decides them. The figure no longer counts as open, so a following
// line starts a new one at dc.position.
void Canvas::shape(const QPainterPath &path, bool fill, bool stroke)
{
    if (m_inPath) {
        m_path.addPath(path);
        m_figureOpen = false;
        return;
    }
    draw(path, fill, stroke);
}

// Starts a new figure in m_path at the current position unless one is open. moveTo only sets the
// position, so without this a line after a move would join on to the old figure.
void Canvas::continueFigure()
{
    if (!m_figureOpen) {
        m_path.moveTo(dc.position);
        m_figureOpen = true;
    }
}

void Canvas::moveTo(QPointF p)
{
    dc.position = p;
    m_figureOpen = false;
}

void Canvas::lineTo(QPointF p)
{
    if (m_inPath) {
        continueFigure();
        m_path.lineTo(p);
    } else {
        QPainterPath line(dc.position);
        line.lineTo(p);
        draw(line, false, true);
    }
    dc.position = p;
}

void Canvas::polyline(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    shape(path, false, true);
}

void Canvas::polylineTo(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    if (m_inPath) {
        continueFigure();
        for (QPointF p : points)
            m_path.lineTo(p);
    } else {
        QPainterPath path(dc.position);
        for (QPointF p : points)
            path.lineTo(p);
        draw(path, false, true);
    }
    dc.position = points.last();
}

void Canvas::polygon(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    shape(path, true, true);
}

void Canvas::polyPolygon(const QList<QPolygonF> &polygons)
{
    QPainterPath path;
    for (const QPolygonF &points : polygons) {
        if (points.size() < 2)
            continue;
        path.addPolygon(points);
        path.closeSubpath();
    }
    shape(path, true, true);
}

void Canvas::polyPolyline(const QList<QPolygonF> &lines)
{
    QPainterPath path;
    for (const QPolygonF &points : lines)
        if (points.size() >= 2)
            path.addPolygon(points);
    shape(path, false, true);
}

void Canvas::polyBezier(const QPolygonF &points)
{
    if (points.size() < 4)
        return;
    QPainterPath path(points[0]);
    // The first point is the start and each further three make a curve, so 7 points give two
    // curves; a leftover point or two is ignored.
    for (qsizetype i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    shape(path, false, true);
}

void Canvas::polyBezierTo(const QPolygonF &points)
{
    if (points.size() < 3)
        return;
    QPainterPath path(dc.position);
    if (m_inPath)
        continueFigure();
    QPointF last = dc.position;
    for (qsizetype i = 0; i + 2 < points.size(); i += 3) {
        (m_inPath ? m_path : path).cubicTo(points[i], points[i + 1], points[i + 2]);
        last = points[i + 2];
    }
    if (!m_inPath)
        draw(path, false, true);
    dc.position = last;
}

void Canvas::polyDraw(const QPolygonF &points, const QByteArray &types)
{
    enum : char { Close = 0x01, Line = 0x02, Bezier = 0x04, Move = 0x06 };
    if (types.size() != points.size())
        return;
    QPainterPath local(dc.position);
    if (m_inPath)
        continueFigure();
    QPainterPath &path = m_inPath ? m_path : local;
    for (qsizetype i = 0; i < points.size(); ++i) {
        // The lowest bit only says that the figure closes after this point: type 3 is Line with
        // Close. For a curve it is read from the third point, where i stands by then.
        const char type = types[i] & ~Close;
        if (type == Move) {
            path.moveTo(points[i]);
        } else if (type == Line) {
            path.lineTo(points[i]);
        } else if (type == Bezier && i + 2 < points.size()) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        } else {
            return; // GDI draws nothing of an ill-formed list
        }
        if (types[i] & Close)
            path.closeSubpath();
    }
    if (!m_inPath)
        draw(local, false, true);
    dc.position = path.currentPosition();
}

void Canvas::rectangle(const QRectF &box)
{
    QPainterPath path;
    path.addRect(box.normalized());
    shape(path, true, true);
}

void Canvas::roundRect(const QRectF &box, const QSizeF &corner)
{
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    shape(path, true, true);
}

void Canvas::ellipse(const QRectF &box)
{
    QPainterPath path;
    path.addEllipse(box.normalized());
    shape(path, true, true);
}

// Turns the two radial points into a start angle and a signed sweep, positive being
// counter-clockwise. From 0 to 90 degrees the sweep is 90, or 90 - 360 = -270 when dc.clockwise is
// set; equal angles give 360 or -360. With Pie the path begins at the centre, so arcTo draws the
// first radius.
QPainterPath Canvas::arcPath(ArcKind kind, const QRectF &box, QPointF start, QPointF end,
                             QPointF *endPoint) const
{
    const QRectF r = box.normalized();
    const double a0 = angleOn(r, start);
    double sweep = angleOn(r, end) - a0;
    // GDI goes counter-clockwise unless told otherwise; equal radials make a
    // whole turn.
    if (dc.clockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath path;
    if (kind == Pie)
        path.moveTo(r.center());
    else
        path.arcMoveTo(r, a0);
    path.arcTo(r, a0, sweep);
    // Taken before the path is closed, since closing moves the current position back to the start.
    if (endPoint)
        *endPoint = path.currentPosition();
    if (kind != Arc)
        path.closeSubpath();
    return path;
}

void Canvas::arc(ArcKind kind, const QRectF &box, QPointF start, QPointF end)
{
    shape(arcPath(kind, box, start, end, nullptr), kind != Arc, true);
}

void Canvas::arcTo(const QRectF &box, QPointF start, QPointF end)
{
    QPointF last;
    const QPainterPath arc = arcPath(Arc, box, start, end, &last);
    if (arc.elementCount() == 0)
        return;
    // lineToArc reads dc.position as the start of the line, so the position changes only
    // afterwards.
    lineToArc(arc);
    dc.position = last;
}

// A line from the current position to the arc's start, then the arc: into
// the open path, or drawn at once.
void Canvas::lineToArc(const QPainterPath &arc)
{
    QPainterPath path(dc.position);
    path.lineTo(arc.elementAt(0));
    path.connectPath(arc);
    if (m_inPath) {
        continueFigure();
        m_path.connectPath(path);
    } else {
        draw(path, false, true);
    }
}

void Canvas::angleArc(QPointF center, double radius, double startDegrees, double sweepDegrees)
{
    if (!std::isfinite(startDegrees) || !std::isfinite(sweepDegrees))
        return;
    const QRectF box(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
    QPainterPath arc;
    arc.arcMoveTo(box, startDegrees);
    arc.arcTo(box, startDegrees, sweepDegrees);
    if (arc.elementCount() == 0)
        return;
    lineToArc(arc);
    dc.position = arc.currentPosition();
}

void Canvas::setPixel(QPointF p, const QColor &color)
{
    prepare();
    // The point is mapped first and the transform then dropped, so that one image pixel is filled
    // whatever the scale; (3.7, 5.2) fills the pixel at 3, 5. The clip stays in force.
    const QPointF at = m_painter.transform().map(p);
    m_painter.resetTransform();
    m_painter.fillRect(QRectF(std::floor(at.x()), std::floor(at.y()), 1, 1), color);
}

void Canvas::beginPath()
{
    m_path = QPainterPath();
    m_inPath = true;
    m_figureOpen = false;
}

void Canvas::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
}

void Canvas::closeFigure()
{
    if (m_inPath) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

// m_path holds logical coordinates and is mapped with the transform in force now, not the one in
// force when its parts were added.
void Canvas::fillPath()
{
    m_inPath = false;
    draw(m_path, true, false);
    m_path = QPainterPath();
}

void Canvas::strokePath()
{
    m_inPath = false;
    draw(m_path, false, true);
    m_path = QPainterPath();
}

void Canvas::strokeAndFillPath()
{
    m_inPath = false;
    draw(m_path, true, true);
    m_path = QPainterPath();
}

void Canvas::selectClipPath(int mode)
{
    m_inPath = false;
    QPainterPath path = m_path;
    path.setFillRule(dc.fillRule);
    combineClip(logicalToImage().map(path), mode);
    m_path = QPainterPath();
}

void Canvas::fillRect(const QRectF &box, const QColor *colour)
{
    prepare();
    QPainterPath path;
    path.addRect(box.normalized());
    if (colour)
        m_painter.fillPath(path, *colour);
    else if (!dc.brush.null)
        m_painter.fillPath(path, qbrush(dc.brush));
}

void Canvas::fillRegion(const QList<QRectF> &rects, const Brush &brush)
{
    if (brush.null)
        return;
    prepare();
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const QRectF &r : rects)
        area.addRect(r.normalized());
    m_painter.fillPath(area, qbrush(brush));
}

void Canvas::image(const QRectF &dest, const QImage &picture, const QRectF &source, quint32 rop,
                   double opacity)
{
    if (picture.isNull())
        return;
    // Only the part of the source inside the bitmap is drawn, onto the
    // matching part of the destination.
    const QRectF from = source.normalized();
    // For a source 200 wide on a bitmap 100 wide and a destination 400 wide, sx is 2 and the kept
    // half is 200 wide. Mirrored, its left edge moves from 0 to 200.
    const QRectF inside = from & QRectF(picture.rect());
    if (inside.isEmpty())
        return;
    const QRectF to = dest.normalized();
    const double sx = to.width() / from.width(), sy = to.height() / from.height();
    double left = (inside.left() - from.left()) * sx, top = (inside.top() - from.top()) * sy;
    // A negative extent mirrors the picture.
    if (dest.width() < 0)
        left = (from.right() - inside.right()) * sx;
    if (dest.height() < 0)
        top = (from.bottom() - inside.bottom()) * sy;
    const QRectF target(to.left() + left, to.top() + top, inside.width() * sx,
                        inside.height() * sy);
    QImage shown = picture.copy(inside.toAlignedRect());
    if (dest.width() < 0 || dest.height() < 0)
        shown = shown.mirrored(dest.width() < 0, dest.height() < 0);
    prepare();
    switch (rop) {
    case 0x008800C6: m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case 0x00EE0086: m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    case 0x00660046: m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    default: break;
    }
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, dc.smoothStretch);
    m_painter.setOpacity(opacity);
    m_painter.drawImage(target, shown);
    // The painter is shared, so opacity and mode are put back; prepare does not reset them.
    m_painter.setOpacity(1);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Places the text in image pixels, not in logical units: sizes are scaled here by sx and sy, and
// the painter gets a transform of shift and rotation only. A mapping whose y grows upwards
// therefore does not turn the letters over.
void Canvas::text(QPointF reference, const QString &text, const QList<double> &advances,
                  quint32 options, const QRectF *box)
{
    prepare();
    const QTransform t = m_painter.transform();
    if (box && (options & EtoOpaque)) {
        QPainterPath r;
        r.addRect(box->normalized());
        m_painter.fillPath(r, dc.bkColor);
    }
    if (text.isEmpty())
        return;
    if (dc.textAlign & TaUpdateCp)
        reference = dc.position;
    const double sx = lengthOf(t, QPointF(1, 0));
    const double sy = lengthOf(t, QPointF(0, 1));

    QFont font(dc.font.face.isEmpty() ? QStringLiteral("Sans Serif") : dc.font.face);
    double pixels = 12; // about GDI's default face when none is chosen
    // A negative height is the character height, a positive one the whole cell. At scale 0.5, -20
    // gives 10 pixels and 20 gives 8.8, rounded to 9 below.
    if (dc.font.height < 0)
        pixels = -dc.font.height * sy;
    else if (dc.font.height > 0)
        pixels = dc.font.height * sy * 0.88; // a cell height counts the leading too
    if (!std::isfinite(pixels))
        pixels = 12;
    // A hostile height must not make the rasteriser work on acres of glyph.
    font.setPixelSize(
        std::clamp(qRound(pixels), 1, 4 * std::max(m_image.width(), m_image.height())));
    font.setWeight(QFont::Weight(std::clamp(dc.font.weight == 0 ? 400 : dc.font.weight, 100, 900)));
    font.setItalic(dc.font.italic);
    font.setUnderline(dc.font.underline);
    font.setStrikeOut(dc.font.strikeOut);
    const QFontMetricsF metrics(font);

    // Character origins along the baseline, in image pixels.
    QList<double> offsets;
    double width = 0;
    // Given spacings are used only if there is one for each UTF-16 unit. Spacings 10 and 12 at sx
    // 0.5 give offsets 0 and 5 and a width of 11.
    if (advances.size() >= text.size()) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            offsets.append(width);
            width += advances[i] * sx;
        }
    } else {
        width = metrics.horizontalAdvance(text);
    }

    QTransform placed;
    placed.translate(t.map(reference).x(), t.map(reference).y());
    // Escapement is in tenths of a degree counter-clockwise and QTransform turns clockwise on
    // screen, hence the division and the minus: 900 becomes -90.
    placed.rotate(-dc.font.escapement / 10.0);
    double x = 0;
    // Compared with all its bits, and before TaRight, because in GDI the centre flag contains the
    // bit of the right one. The same holds for TaBaseline and TaBottom below.
    if ((dc.textAlign & TaCenter) == TaCenter)
        x = -width / 2;
    else if (dc.textAlign & TaRight)
        x = -width;
    double baseline = metrics.ascent();
    if ((dc.textAlign & TaBaseline) == TaBaseline)
        baseline = 0;
    else if (dc.textAlign & TaBottom)
        baseline = -metrics.descent();

    if (box && (options & EtoClipped)) {
        // For this text only; the DC's clip stays as it was.
        QPainterPath r;
        r.addRect(box->normalized());
        QPainterPath area = t.map(r);
        if (dc.clipped)
            area = area.intersected(dc.clip);
        // Reset because setClipPath reads the path in the painter's current transform, and area is
        // already in image pixels.
        m_painter.resetTransform();
        m_painter.setClipPath(area);
    }
    m_painter.setTransform(placed);
    if (dc.opaqueBackground && !(options & EtoOpaque))
        m_painter.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.height()),
                           dc.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(dc.textColor);
    if (offsets.isEmpty()) {
        m_painter.drawText(QPointF(x, baseline), text);
    } else {
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A surrogate pair is one character and is drawn whole, at the offset of its first
            // half.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            m_painter.drawText(QPointF(x + offsets[i], baseline), text.mid(i, n));
            i += n - 1;
        }
    }
    if (dc.textAlign & TaUpdateCp) {
        bool invertible = false;
        // The end of the text is known in image pixels and the position is logical, so it goes
        // back through the inverse; without one the position stays.
        const QTransform back = t.inverted(&invertible);
        if (invertible)
            dc.position = back.map(placed.map(QPointF(x + width, 0)));
    }
}

// Takes the new area in image pixels. With no clip yet, the whole image stands for the old one, so
// excluding a box leaves the rest of the picture visible. An unknown mode changes nothing, not
// even dc.clipped.
void Canvas::combineClip(const QPainterPath &area, int mode)
{
    QPainterPath current = dc.clip;
    if (!dc.clipped) {
        current = QPainterPath();
        current.addRect(QRectF(m_image.rect()));
    }
    switch (mode) {
    case RgnAnd: dc.clip = current.intersected(area); break;
    case RgnOr: dc.clip = current.united(area); break;
    case RgnXor: dc.clip = current.united(area).subtracted(current.intersected(area)); break;
    case RgnDiff: dc.clip = current.subtracted(area); break;
    case RgnCopy: dc.clip = area; break;
    default: return;
    }
    dc.clipped = true;
}

void Canvas::intersectClip(const QRectF &box)
{
    QPainterPath r;
    r.addRect(box.normalized());
    combineClip(logicalToImage().map(r), RgnAnd);
}

void Canvas::excludeClip(const QRectF &box)
{
    QPainterPath r;
    r.addRect(box.normalized());
    combineClip(logicalToImage().map(r), RgnDiff);
}

void Canvas::offsetClip(QPointF offset)
{
    if (!dc.clipped)
        return;
    const QTransform t = logicalToImage();
    // Subtracting the mapped origin leaves the offset without the transform's shift: (10, 0) at
    // scale 0.5 moves the clip 5 pixels.
    dc.clip.translate(t.map(offset) - t.map(QPointF(0, 0)));
}

// The rectangles are in device pixels, so they pass through m_deviceToImage alone, without world
// and page. An empty list in copy mode removes the clip.
void Canvas::setClipRegion(const QList<QRectF> &deviceRects, int mode)
{
    if (mode == RgnCopy && deviceRects.isEmpty()) {
        dc.clipped = false;
        dc.clip = QPainterPath();
        return;
    }
    QPainterPath area;
    area.setFillRule(Qt::WindingFill);
    for (const QRectF &r : deviceRects)
        area.addRect(r.normalized());
    combineClip(m_deviceToImage.map(area), mode);
}

} // namespace metafile

namespace metafile {
// Character sets without a case go to decodeCp1251, and so do the listed ones when this Qt has no
// decoder of that name, which isValid tells.
QString decodeAnsiText(QByteArrayView bytes, int charset)
{
    const char *codec = nullptr;
    switch (charset) {
    case 238: codec = "windows-1250"; break; // East European
    case 161: codec = "windows-1253"; break; // Greek
    case 162: codec = "windows-1254"; break; // Turkish
    case 186: codec = "windows-1257"; break; // Baltic
    default: break;
    }
    if (codec) {
        QStringDecoder decoder(codec);
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decodeCp1251(bytes);
}
} // namespace metafile
