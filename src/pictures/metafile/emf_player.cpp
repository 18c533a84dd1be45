/*
 * Turns the bytes of an EMF picture into a QImage. renderEmf checks the header, cuts the data into
 * Records that point into the caller's bytes, works out the frame and scale, and then hands the
 * records to an EmfPlayer in file order. play reads a record through Record::get and either
 * changes the drawing state in Canvas::dc or calls a Canvas method, which uses that state as it
 * stands, so the order of records matters. On failure the image is null and *error tells why.
 */
#include "pictures/metafile/metafile_canvas.h"
#include "pictures/metafile/metafile_dib.h"
#include "pictures/metafile/metafile_picture.h"

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using namespace metafile;

namespace {
// Larger pictures are scaled down to this many pixels a side.
constexpr double MaxSide = 4096;

// One record, its size already checked against the data.
struct Record {
    // Borrowed from the byte array given to renderEmf, which must outlive the record. Nothing
    // promises that it is aligned for a T, so get copies the bytes out instead of casting the
    // pointer.
    const char *data;
    quint32 size;

    // The bytes at `at` as a T; what lies past the record reads as zero, so
    // a struct ending in a variable array can be read whole.
    template <class T> T get(size_t at = 0) const
    {
        // Zeroed first, because the copy below may fill only part of it. A 12-byte T read at 16
        // from a 20-byte record gets 4 real bytes and 8 zero ones.
        T value{};
        if (at < size)
            std::memcpy(&value, data + at, std::min(sizeof(T), size_t(size - at)));
        return value;
    }
    // Compares by subtraction, as at + length could overflow with numbers taken from the file. For
    // size 100, at 60 and length 50 it asks whether 50 fits in the remaining 40 and says no.
    bool has(size_t at, size_t length) const { return at <= size && length <= size - at; }
    QByteArrayView bytes(size_t at, size_t length) const
    {
        return has(at, length) ? QByteArrayView(data + at, qsizetype(length)) : QByteArrayView();
    }
};

QString fault(const QString &why)
{
    return QStringLiteral("Файл не является расширенным метафайлом Windows (EMF): %1").arg(why);
}

QColor colour(U_COLORREF c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

QRectF rect(U_RECTL r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

QPointF point(U_POINTL p)
{
    return QPointF(p.x, p.y);
}

// Reads count points stored as pairs of 32-bit or, when wide is false, 16-bit numbers. If the
// whole array does not fit in the record, the result is empty rather than cut short, so a caller
// can tell by the size.
QPolygonF points(const Record &r, size_t at, quint32 count, bool wide)
{
    const size_t each = wide ? sizeof(U_POINTL) : sizeof(U_POINT16);
    QPolygonF out;
    if (!r.has(at, size_t(count) * each))
        return out;
    out.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (wide) {
            const auto p = r.get<U_POINTL>(at + i * each);
            out << QPointF(p.x, p.y);
        } else {
            const auto p = r.get<U_POINT16>(at + i * each);
            out << QPointF(p.x, p.y);
        }
    }
    return out;
}

// The points of a POLY* record (the 16-bit forms share the layout).
QPolygonF polyPoints(const Record &r, bool wide)
{
    const auto count = r.get<quint32>(offsetof(U_EMRPOLYLINE, cptl));
    return points(r, offsetof(U_EMRPOLYLINE, aptl), count, wide);
}

// The record holds the number of figures, the total number of points, one count per figure and
// then the points of all figures in a row. Counts of 3 and 4 with 7 points give figures from
// points 0 to 2 and 3 to 6. A count that does not fit gives an empty list, so no part of the
// record is drawn.
QList<QPolygonF> polyPolyPoints(const Record &r, bool wide)
{
    const auto polys = r.get<quint32>(offsetof(U_EMRPOLYPOLYLINE, nPolys));
    const auto count = r.get<quint32>(offsetof(U_EMRPOLYPOLYLINE, cptl));
    const size_t countsAt = offsetof(U_EMRPOLYPOLYLINE, aPolyCounts);
    if (!r.has(countsAt, size_t(polys) * 4))
        return {};
    const QPolygonF all = points(r, countsAt + size_t(polys) * 4, count, wide);
    if (all.size() != qsizetype(count))
        return {};
    QList<QPolygonF> out;
    qsizetype from = 0;
    for (quint32 i = 0; i < polys; ++i) {
        const auto n = r.get<quint32>(countsAt + i * 4);
        // from never passes all.size(), so the remainder is not negative and the test keeps mid
        // inside the list. Points left over after the last figure are ignored.
        if (n > quint32(all.size() - from))
            return {};
        out << all.mid(from, n);
        from += n;
    }
    return out;
}

// The style number also carries the pen's type, end cap and join, so it is masked first. Styles
// without a case, such as a user-defined dash, come out solid, and the alternating one is drawn as
// dots.
Qt::PenStyle penStyle(quint32 style)
{
    switch (style & U_PS_STYLE_MASK) {
    case U_PS_DASH: return Qt::DashLine;
    case U_PS_DOT:
    case U_PS_ALTERNATE: return Qt::DotLine;
    case U_PS_DASHDOT: return Qt::DashDotLine;
    case U_PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case U_PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Builds the object behind a stock handle, whose index still carries the stock bit. Cases that set
// only the kind rely on the defaults of GdiObject, and an index without a case gives the default
// brush.
GdiObject stockObject(quint32 index)
{
    GdiObject o;
    o.kind = GdiObject::BrushObject;
    switch (index) {
    case U_WHITE_BRUSH: o.brush.color = Qt::white; break;
    case U_LTGRAY_BRUSH: o.brush.color = QColor(192, 192, 192); break;
    case U_GRAY_BRUSH: o.brush.color = QColor(128, 128, 128); break;
    case U_DKGRAY_BRUSH: o.brush.color = QColor(64, 64, 64); break;
    case U_BLACK_BRUSH: o.brush.color = Qt::black; break;
    case U_NULL_BRUSH: o.brush.null = true; break;
    case U_WHITE_PEN:
        o.kind = GdiObject::PenObject;
        o.pen.color = Qt::white;
        break;
    case U_BLACK_PEN: o.kind = GdiObject::PenObject; break;
    case U_NULL_PEN:
        o.kind = GdiObject::PenObject;
        o.pen.style = Qt::NoPen;
        break;
    case U_OEM_FIXED_FONT:
    case U_ANSI_FIXED_FONT:
    case U_ANSI_VAR_FONT:
    case U_SYSTEM_FONT:
    case U_DEVICE_DEFAULT_FONT:
    case U_SYSTEM_FIXED_FONT:
    case U_DEFAULT_GUI_FONT: o.kind = GdiObject::FontObject; break;
    case 0x80000013: o.kind = GdiObject::PenObject; break; // DC_PEN
    default: break;                                        // DC_BRUSH: white
    }
    return o;
}

// Offsets and lengths count from the start of the record. Header and pixels are checked separately
// because they are two ranges that need not touch; a missing header or a range outside the record
// gives a null image, which Canvas::image skips.
QImage bitmap(const Record &r, quint32 offBmi, quint32 cbBmi, quint32 offBits, quint32 cbBits)
{
    if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    return dibToImage(r.bytes(offBmi, cbBmi), r.bytes(offBits, cbBits));
}

// A source rectangle of DIB pixels, counted from the bottom row for
// bottom-up bitmaps as StretchDIBits and SetDIBitsToDevice count them.
QRectF dibSource(const Record &r, quint32 offBmi, const QImage &image, QPointF at, QSizeF size)
{
    // A positive biHeight marks a bottom-up bitmap, while the QImage counts rows from the top. For
    // an image 100 rows high, a source 30 high at y 10 starts at row 100 - 10 - 30 = 60.
    const auto height = r.get<qint32>(offBmi + offsetof(U_BITMAPINFOHEADER, biHeight));
    double y = at.y();
    if (height > 0)
        y = image.height() - at.y() - size.height();
    return QRectF(QPointF(at.x(), y), size);
}

// Carries out one record at a time on a Canvas. It keeps no state of its own: pens, mapping, clip
// and current position live in the canvas, which must outlive the player.
class EmfPlayer
{
public:
    EmfPlayer(Canvas &canvas) : c(canvas) {}
    // False at the end-of-file record.
    bool play(const Record &r, quint32 type);

private:
    void text(const Record &r, bool wide);
    void blit(const Record &r, bool stretch);
    QList<QRectF> region(const Record &r, size_t at);

    Canvas &c;
};

// Reads a text record: the U_EMRTEXT part, an optional rectangle, then the offset of the character
// spacings. The string and the spacings are found by offsets from the start of the record.
// Canvas::text does the placing and drawing.
void EmfPlayer::text(const Record &r, bool wide)
{
    const size_t textAt = offsetof(U_EMREXTTEXTOUTW, emrtext);
    const auto t = r.get<U_EMRTEXT>(textAt);
    size_t dxAt = textAt + sizeof(U_EMRTEXT);
    QRectF box;
    const bool hasBox = !(t.fOptions & U_ETO_NO_RECT);
    if (hasBox) {
        box = rect(r.get<U_RECTL>(dxAt));
        dxAt += sizeof(U_RECTL);
    }
    const size_t unit = wide ? 2 : 1;
    const QByteArrayView raw = r.bytes(t.offString, size_t(t.nChars) * unit);
    // A string that runs past the record drops the whole call. A count of zero passes, so that a
    // box can still be painted without text.
    if (raw.size() != qsizetype(t.nChars * unit))
        return;
    QString s;
    if (wide) {
        // Copied, not cast: the offset need not be even.
        s.resize(t.nChars);
        if (!raw.isEmpty()) // an empty view's data may be null
            std::memcpy(s.data(), raw.data(), size_t(raw.size()));
    } else
        s = decodeAnsiText(raw, c.dc.font.charset);
    QList<double> advances;
    const auto offDx = r.get<quint32>(dxAt);
    // With U_ETO_PDY a character has a pair of numbers, across and down, of which only the first
    // is read. The spacing of character 2 is then at offDx + 16 instead of offDx + 8.
    const size_t step = (t.fOptions & U_ETO_PDY) ? 8 : 4;
    // When the spacings are absent or do not fit, the list stays empty and Canvas::text measures
    // the string with the font instead.
    if (offDx != 0 && r.has(offDx, size_t(t.nChars) * step)) {
        for (quint32 i = 0; i < t.nChars; ++i)
            advances << r.get<qint32>(offDx + i * step);
    }
    // Text through ETO_GLYPH_INDEX names glyphs, not characters: nothing
    // sensible to draw from them without the font file.
    if (t.fOptions & U_ETO_GLYPH_INDEX)
        s.clear();
    // Called even with an empty string, because the opaque box is painted before the canvas looks
    // at the text.
    c.text(point(t.ptlReference), s, advances, t.fOptions, hasBox ? &box : nullptr);
}

// Serves both BITBLT and STRETCHBLT, whose records begin alike; the source size is read only for
// the second. The source point is used as it stands, without the bottom-up turn of dibSource.
void EmfPlayer::blit(const Record &r, bool stretch)
{
    const auto b = r.get<U_EMRBITBLT>();
    const QRectF dest(point(b.Dest), QSizeF(b.cDest.x, b.cDest.y));
    if (b.cbBmiSrc == 0) {
        // No source bitmap: a pattern fill.
        static const QColor black(Qt::black), white(Qt::white);
        if (b.dwRop == 0x00000042)
            c.fillRect(dest, &black);
        else if (b.dwRop == 0x00FF0062)
            c.fillRect(dest, &white);
        else if (b.dwRop == 0x00F00021)
            c.fillRect(dest);
        return;
    }
    const QImage image = bitmap(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc);
    QSizeF source(b.cDest.x, b.cDest.y);
    if (stretch) {
        const auto size = r.get<U_POINTL>(offsetof(U_EMRSTRETCHBLT, cSrc));
        source = QSizeF(size.x, size.y);
    }
    c.image(dest, image, QRectF(point(b.Src), source), b.dwRop);
}

// Reads the rectangles of a region whose header lies at `at`. They are returned as stored:
// setClipRegion takes them as device coordinates and fillRegion as logical ones.
QList<QRectF> EmfPlayer::region(const Record &r, size_t at)
{
    const auto header = r.get<U_RGNDATAHEADER>(at);
    QList<QRectF> rects;
    const size_t first = at + sizeof(U_RGNDATAHEADER);
    if (!r.has(first, size_t(header.nCount) * sizeof(U_RECTL)))
        return rects;
    for (quint32 i = 0; i < header.nCount; ++i)
        rects << rect(r.get<U_RECTL>(first + i * sizeof(U_RECTL)));
    return rects;
}

// State records only store values in c.dc, since Canvas computes its transform afresh from them
// when it draws; drawing records hand over their coordinates without mapping them. Types without a
// case are skipped and count as played, so an unknown record does not end the picture.
bool EmfPlayer::play(const Record &r, quint32 type)
{
    switch (type) {
    case U_EMR_EOF: return false;

    case U_EMR_POLYBEZIER: c.polyBezier(polyPoints(r, true)); break;
    case U_EMR_POLYBEZIER16: c.polyBezier(polyPoints(r, false)); break;
    case U_EMR_POLYGON: c.polygon(polyPoints(r, true)); break;
    case U_EMR_POLYGON16: c.polygon(polyPoints(r, false)); break;
    case U_EMR_POLYLINE: c.polyline(polyPoints(r, true)); break;
    case U_EMR_POLYLINE16: c.polyline(polyPoints(r, false)); break;
    case U_EMR_POLYBEZIERTO: c.polyBezierTo(polyPoints(r, true)); break;
    case U_EMR_POLYBEZIERTO16: c.polyBezierTo(polyPoints(r, false)); break;
    case U_EMR_POLYLINETO: c.polylineTo(polyPoints(r, true)); break;
    case U_EMR_POLYLINETO16: c.polylineTo(polyPoints(r, false)); break;
    case U_EMR_POLYDRAW:
    case U_EMR_POLYDRAW16: {
        const bool wide = type == U_EMR_POLYDRAW;
        const QPolygonF list = polyPoints(r, wide);
        // The type bytes follow the points, so their place depends on the point size: after 5
        // points they start 40 bytes past aptl in the wide form and 20 in the 16-bit one.
        const size_t typesAt = offsetof(U_EMRPOLYLINE, aptl) +
                               size_t(list.size()) * (wide ? sizeof(U_POINTL) : sizeof(U_POINT16));
        const QByteArrayView types = r.bytes(typesAt, size_t(list.size()));
        if (types.size() == list.size())
            c.polyDraw(list, types.toByteArray());
        break;
    }
    case U_EMR_POLYPOLYLINE: c.polyPolyline(polyPolyPoints(r, true)); break;
    case U_EMR_POLYPOLYLINE16: c.polyPolyline(polyPolyPoints(r, false)); break;
    case U_EMR_POLYPOLYGON: c.polyPolygon(polyPolyPoints(r, true)); break;
    case U_EMR_POLYPOLYGON16: c.polyPolygon(polyPolyPoints(r, false)); break;

    case U_EMR_SETWINDOWEXTEX: {
        const auto e = r.get<U_EMRSETWINDOWEXTEX>().szlExtent;
        c.dc.windowExt = QSizeF(e.cx, e.cy);
        break;
    }
    case U_EMR_SETVIEWPORTEXTEX: {
        const auto e = r.get<U_EMRSETVIEWPORTEXTEX>().szlExtent;
        c.dc.viewportExt = QSizeF(e.cx, e.cy);
        break;
    }
    case U_EMR_SETWINDOWORGEX:
        c.dc.windowOrg = point(r.get<U_EMRSETWINDOWORGEX>().ptlOrigin);
        break;
    case U_EMR_SETVIEWPORTORGEX:
        c.dc.viewportOrg = point(r.get<U_EMRSETVIEWPORTORGEX>().ptlOrigin);
        break;
    case U_EMR_SCALEVIEWPORTEXTEX:
    case U_EMR_SCALEWINDOWEXTEX: {
        const auto s = r.get<U_EMRSCALEVIEWPORTEXTEX>();
        if (s.xDenom == 0 || s.yDenom == 0)
            break;
        // A reference, so that the assignment below writes to the chosen extent. A width of 300
        // scaled by 2 / 3 becomes 200.
        QSizeF &e = type == U_EMR_SCALEWINDOWEXTEX ? c.dc.windowExt : c.dc.viewportExt;
        e = QSizeF(e.width() * s.xNum / s.xDenom, e.height() * s.yNum / s.yDenom);
        break;
    }
    // U_EMRSETMAPMODE holds a single number after the record head, and the cases below reuse it to
    // read other records of that shape.
    case U_EMR_SETMAPMODE: c.dc.mapMode = int(r.get<U_EMRSETMAPMODE>().iMode); break;
    case U_EMR_SETBKMODE: c.dc.opaqueBackground = r.get<U_EMRSETMAPMODE>().iMode == U_OPAQUE; break;
    case U_EMR_SETPOLYFILLMODE:
        c.dc.fillRule =
            r.get<U_EMRSETMAPMODE>().iMode == U_WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case U_EMR_SETTEXTALIGN: c.dc.textAlign = r.get<U_EMRSETMAPMODE>().iMode; break;
    case U_EMR_SETSTRETCHBLTMODE:
        c.dc.smoothStretch = r.get<U_EMRSETMAPMODE>().iMode == U_HALFTONE;
        break;
    case U_EMR_SETARCDIRECTION:
        c.dc.clockwise = r.get<U_EMRSETMAPMODE>().iMode == U_AD_CLOCKWISE;
        break;
    case U_EMR_SETTEXTCOLOR: c.dc.textColor = colour(r.get<U_EMRSETTEXTCOLOR>().crColor); break;
    case U_EMR_SETBKCOLOR: c.dc.bkColor = colour(r.get<U_EMRSETTEXTCOLOR>().crColor); break;

    case U_EMR_SETWORLDTRANSFORM:
    case U_EMR_MODIFYWORLDTRANSFORM: {
        // For SETWORLDTRANSFORM iMode is not part of the record and is not used; the mode is fixed
        // to 4, plain replacement, further down.
        const auto m = r.get<U_EMRMODIFYWORLDTRANSFORM>();
        const QTransform x(m.xform.eM11, m.xform.eM12, m.xform.eM21, m.xform.eM22, m.xform.eDx,
                           m.xform.eDy);
        // The sum is finite only if its six terms are, since an infinity or NaN in one of them
        // survives the addition. Such a matrix is ignored, as it would spoil the coordinates of
        // what is drawn after it.
        if (!x.isAffine() ||
            !std::isfinite(x.m11() + x.m12() + x.m21() + x.m22() + x.dx() + x.dy()))
            break;
        const quint32 mode = type == U_EMR_SETWORLDTRANSFORM ? 4 : m.iMode;
        // QTransform applies the left factor first. LEFTMULTIPLY therefore puts the new matrix
        // before the present world transform, and RIGHTMULTIPLY after it.
        if (mode == U_MWT_IDENTITY)
            c.dc.world = QTransform();
        else if (mode == U_MWT_LEFTMULTIPLY)
            c.dc.world = x * c.dc.world;
        else if (mode == U_MWT_RIGHTMULTIPLY)
            c.dc.world = c.dc.world * x;
        else if (mode == 4)
            c.dc.world = x;
        break;
    }

    case U_EMR_SAVEDC: c.save(); break;
    case U_EMR_RESTOREDC: c.restore(r.get<U_EMRRESTOREDC>().iRelative); break;

    case U_EMR_MOVETOEX: c.moveTo(point(r.get<U_EMRMOVETOEX>().ptl)); break;
    case U_EMR_LINETO: c.lineTo(point(r.get<U_EMRMOVETOEX>().ptl)); break;
    case U_EMR_SETPIXELV: {
        const auto p = r.get<U_EMRSETPIXELV>();
        c.setPixel(point(p.ptlPixel), colour(p.crColor));
        break;
    }
    case U_EMR_RECTANGLE: c.rectangle(rect(r.get<U_EMRELLIPSE>().rclBox)); break;
    case U_EMR_ELLIPSE: c.ellipse(rect(r.get<U_EMRELLIPSE>().rclBox)); break;
    case U_EMR_ROUNDRECT: {
        const auto e = r.get<U_EMRROUNDRECT>();
        c.roundRect(rect(e.rclBox), QSizeF(e.szlCorner.cx, e.szlCorner.cy));
        break;
    }
    case U_EMR_ARC:
    case U_EMR_CHORD:
    case U_EMR_PIE:
    case U_EMR_ARCTO: {
        // The four records share a layout. ARCTO differs in that it draws a line from the current
        // position to the arc and moves that position to the arc's end.
        const auto a = r.get<U_EMRARC>();
        if (type == U_EMR_ARCTO)
            c.arcTo(rect(a.rclBox), point(a.ptlStart), point(a.ptlEnd));
        else
            c.arc(type == U_EMR_ARC     ? Arc
                  : type == U_EMR_CHORD ? Chord
                                        : Pie,
                  rect(a.rclBox), point(a.ptlStart), point(a.ptlEnd));
        break;
    }
    case U_EMR_ANGLEARC: {
        const auto a = r.get<U_EMRANGLEARC>();
        c.angleArc(point(a.ptlCenter), a.nRadius, a.eStartAngle, a.eSweepAngle);
        break;
    }

    case U_EMR_BEGINPATH: c.beginPath(); break;
    case U_EMR_ENDPATH: c.endPath(); break;
    case U_EMR_ABORTPATH: c.abortPath(); break;
    case U_EMR_CLOSEFIGURE: c.closeFigure(); break;
    case U_EMR_FILLPATH: c.fillPath(); break;
    case U_EMR_STROKEPATH: c.strokePath(); break;
    case U_EMR_STROKEANDFILLPATH: c.strokeAndFillPath(); break;
    case U_EMR_SELECTCLIPPATH: c.selectClipPath(int(r.get<U_EMRSETMAPMODE>().iMode)); break;

    case U_EMR_INTERSECTCLIPRECT:
        c.intersectClip(rect(r.get<U_EMREXCLUDECLIPRECT>().rclClip));
        break;
    case U_EMR_EXCLUDECLIPRECT: c.excludeClip(rect(r.get<U_EMREXCLUDECLIPRECT>().rclClip)); break;
    case U_EMR_OFFSETCLIPRGN: c.offsetClip(point(r.get<U_EMROFFSETCLIPRGN>().ptlOffset)); break;
    case U_EMR_EXTSELECTCLIPRGN: {
        const auto s = r.get<U_EMREXTSELECTCLIPRGN>();
        // No region data gives an empty list, which Canvas::setClipRegion takes, in copy mode, as
        // the order to remove the clip.
        const QList<QRectF> rects =
            s.cbRgnData ? region(r, offsetof(U_EMREXTSELECTCLIPRGN, RgnData)) : QList<QRectF>();
        c.setClipRegion(rects, int(s.iMode));
        break;
    }
    case U_EMR_FILLRGN: {
        const GdiObject *o = nullptr;
        const auto ih = r.get<U_EMRFILLRGN>().ihBrush;
        // Declared outside the branch because o may point to it until the fill is done.
        GdiObject stock;
        if (ih & U_STOCK_OBJECT) {
            stock = stockObject(ih);
            o = &stock;
        } else {
            o = c.object(ih);
        }
        if (o && o->kind == GdiObject::BrushObject)
            c.fillRegion(region(r, offsetof(U_EMRFILLRGN, RgnData)), o->brush);
        break;
    }
    case U_EMR_PAINTRGN:
        c.fillRegion(region(r, offsetof(U_EMRINVERTRGN, RgnData)), c.dc.brush);
        break;

    case U_EMR_CREATEPEN: {
        const auto p = r.get<U_EMRCREATEPEN>();
        GdiObject o;
        o.kind = GdiObject::PenObject;
        o.pen.style = penStyle(p.lopn.lopnStyle);
        o.pen.color = colour(p.lopn.lopnColor);
        o.pen.width = p.lopn.lopnWidth.x;
        c.putObject(p.ihPen, o);
        break;
    }
    case U_EMR_EXTCREATEPEN: {
        const auto p = r.get<U_EMREXTCREATEPEN>();
        GdiObject o;
        o.kind = GdiObject::PenObject;
        const quint32 style = p.elp.elpPenStyle;
        o.pen.style = p.elp.elpBrushStyle == U_BS_NULL ? Qt::NoPen : penStyle(style);
        o.pen.color = colour(p.elp.elpColor);
        // Only a geometric pen has a width in logical units. The others get 0, which Canvas::qpen
        // turns into a line one pixel wide at any scale.
        o.pen.width = (style & U_PS_TYPE_MASK) == U_PS_GEOMETRIC ? p.elp.elpWidth : 0;
        switch (style & U_PS_ENDCAP_MASK) {
        case U_PS_ENDCAP_SQUARE: o.pen.cap = Qt::SquareCap; break;
        case U_PS_ENDCAP_FLAT: o.pen.cap = Qt::FlatCap; break;
        default: break;
        }
        switch (style & U_PS_JOIN_MASK) {
        case U_PS_JOIN_BEVEL: o.pen.join = Qt::BevelJoin; break;
        case U_PS_JOIN_MITER: o.pen.join = Qt::MiterJoin; break;
        default: break;
        }
        c.putObject(p.ihPen, o);
        break;
    }
    case U_EMR_CREATEBRUSHINDIRECT: {
        const auto b = r.get<U_EMRCREATEBRUSHINDIRECT>();
        GdiObject o;
        o.kind = GdiObject::BrushObject;
        o.brush.null = b.lb.lbStyle == U_BS_NULL;
        o.brush.color = colour(b.lb.lbColor);
        if (b.lb.lbStyle == U_BS_HATCHED)
            o.brush.hatch = int(b.lb.lbHatch);
        c.putObject(b.ihBrush, o);
        break;
    }
    case U_EMR_CREATEDIBPATTERNBRUSHPT:
    case U_EMR_CREATEMONOBRUSH: {
        const auto b = r.get<U_EMRCREATEDIBPATTERNBRUSHPT>();
        GdiObject o;
        o.kind = GdiObject::BrushObject;
        o.brush.pattern = bitmap(r, b.offBmi, b.cbBmi, b.offBits, b.cbBits);
        o.brush.color = Qt::gray; // when the pattern cannot be read
        c.putObject(b.ihBrush, o);
        break;
    }
    case U_EMR_EXTCREATEFONTINDIRECTW: {
        const auto ih = r.get<quint32>(offsetof(U_EMREXTCREATEFONTINDIRECTW, ihFont));
        const auto f = r.get<U_LOGFONT>(offsetof(U_EMREXTCREATEFONTINDIRECTW, elfw));
        GdiObject o;
        o.kind = GdiObject::FontObject;
        o.font.height = f.lfHeight;
        o.font.weight = f.lfWeight;
        o.font.italic = f.lfItalic;
        o.font.underline = f.lfUnderline;
        o.font.strikeOut = f.lfStrikeOut;
        o.font.escapement = f.lfEscapement;
        o.font.charset = f.lfCharSet;
        qsizetype n = 0;
        // A name that fills the whole array has no closing zero, so the length is bounded by
        // U_LF_FACESIZE as well.
        while (n < U_LF_FACESIZE && f.lfFaceName[n])
            ++n;
        o.font.face = QString::fromUtf16(reinterpret_cast<const char16_t *>(f.lfFaceName), n);
        c.putObject(ih, o);
        break;
    }
    case U_EMR_SELECTOBJECT: {
        const auto ih = r.get<U_EMRDELETEOBJECT>().ihObject;
        if (ih & U_STOCK_OBJECT)
            c.select(stockObject(ih));
        else if (const GdiObject *o = c.object(ih))
            c.select(*o);
        break;
    }
    case U_EMR_DELETEOBJECT: c.deleteObject(r.get<U_EMRDELETEOBJECT>().ihObject); break;

    case U_EMR_EXTTEXTOUTW: text(r, true); break;
    case U_EMR_EXTTEXTOUTA: text(r, false); break;

    case U_EMR_BITBLT: blit(r, false); break;
    case U_EMR_STRETCHBLT: blit(r, true); break;
    case U_EMR_ALPHABLEND: {
        const auto b = r.get<U_EMRALPHABLEND>();
        // Checked here because the branch with alpha calls dibToImageWithAlpha directly, without
        // the checks in bitmap.
        if (b.cbBmiSrc == 0 || !r.has(b.offBmiSrc, b.cbBmiSrc) || !r.has(b.offBitsSrc, b.cbBitsSrc))
            break;
        const QImage image = b.Blend.Op & U_AC_SRC_ALPHA
                                 ? dibToImageWithAlpha(r.bytes(b.offBmiSrc, b.cbBmiSrc),
                                                       r.bytes(b.offBitsSrc, b.cbBitsSrc))
                                 : bitmap(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc);
        // Global is an opacity from 0 to 255 for the whole picture; 128 becomes about 0.5. It
        // applies on top of any alpha in the pixels.
        c.image(QRectF(point(b.Dest), QSizeF(b.cDest.x, b.cDest.y)), image,
                QRectF(point(b.Src), QSizeF(b.cSrc.x, b.cSrc.y)), U_SRCCOPY,
                b.Blend.Global / 255.0);
        break;
    }
    case U_EMR_STRETCHDIBITS: {
        const auto b = r.get<U_EMRSTRETCHDIBITS>();
        const QImage image = bitmap(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc);
        const QRectF source =
            dibSource(r, b.offBmiSrc, image, point(b.Src), QSizeF(b.cSrc.x, b.cSrc.y));
        c.image(QRectF(point(b.Dest), QSizeF(b.cDest.x, b.cDest.y)), image, source, b.dwRop);
        break;
    }
    case U_EMR_SETDIBITSTODEVICE: {
        const auto b = r.get<U_EMRSETDIBITSTODEVICE>();
        const QImage image = bitmap(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc);
        const QSizeF size(b.cSrc.x, b.cSrc.y);
        c.image(QRectF(point(b.Dest), size), image,
                dibSource(r, b.offBmiSrc, image, point(b.Src), size), 0x00CC0020);
        break;
    }
    default: break;
    }
    return true;
}
} // namespace

QImage renderEmf(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = fault(why);
        return QImage();
    };
    const char *data = bytes.constData();
    const qsizetype length = bytes.size();
    if (length == 0)
        return fail(QStringLiteral("файл пуст"));
    if (length < qsizetype(U_SIZE_EMRHEADER_MIN))
        return fail(QStringLiteral("заголовок обрезан: %1 байт, нужно не меньше %2")
                        .arg(length)
                        .arg(U_SIZE_EMRHEADER_MIN));
    U_EMRHEADER header{};
    std::memcpy(&header, data, U_SIZE_EMRHEADER_MIN);
    if (header.emr.iType != U_EMR_HEADER)
        return fail(QStringLiteral("первая запись (тип %1) не заголовок").arg(header.emr.iType));
    if (header.dSignature != U_ENHMETA_SIGNATURE)
        return fail(QStringLiteral("в заголовке нет подписи « EMF»"));
    if (header.emr.nSize < U_SIZE_EMRHEADER_MIN || header.emr.nSize > quint64(length))
        return fail(QStringLiteral("заголовок обрезан: длина %1 байт, в файле %2")
                        .arg(header.emr.nSize)
                        .arg(length));

    // Every record must lie inside the data before any is drawn.
    QList<Record> records;
    // Cuts the data into records by their own lengths, up to the end-of-file record or the end of
    // the data; bytes after the end-of-file record are ignored. One bad length rejects the whole
    // picture, since the start of the next record depends on it.
    for (qsizetype at = 0; at < length;) {
        const int number = int(records.size()) + 1;
        if (length - at < qsizetype(sizeof(U_EMR)))
            return fail(QStringLiteral("запись %1 по смещению %2 обрезана").arg(number).arg(at));
        const auto head = Record{data + at, quint32(sizeof(U_EMR))}.get<U_EMR>();
        if (head.nSize > quint64(length - at))
            return fail(QStringLiteral("запись %1 (тип %2) по смещению %3 длиной %4 байт "
                                       "выходит за конец файла (%5 байт)")
                            .arg(number)
                            .arg(head.iType)
                            .arg(at)
                            .arg(head.nSize)
                            .arg(length));
        // The last argument says the data is in this machine's byte order.
        uint32_t size = 0, type = 0;
        // A length below the size of the head must be refused, as a zero would keep the loop at
        // the same place for ever.
        if (head.nSize < sizeof(U_EMR) || head.nSize % 4 != 0 ||
            !U_emf_record_sizeok(data + at, data + length, &size, &type, 1))
            return fail(QStringLiteral("запись %1 (тип %2) по смещению %3 имеет неверную длину %4")
                            .arg(number)
                            .arg(head.iType)
                            .arg(at)
                            .arg(head.nSize));
        records.append(Record{data + at, head.nSize});
        at += head.nSize;
        if (head.iType == U_EMR_EOF)
            break;
    }

    // The picture's frame (hundredths of a millimetre) on the reference
    // device; the bounds (device pixels) when the frame is empty.
    const double xPerMm = header.szlMillimeters.cx > 0 && header.szlDevice.cx > 0
                              ? double(header.szlDevice.cx) / header.szlMillimeters.cx
                              : 96 / 25.4;
    // Pixels per millimetre of the reference device, down the page. 1080 pixels on 270 mm give 4;
    // without usable sizes 96 dots an inch are assumed, about 3.78.
    const double yPerMm = header.szlMillimeters.cy > 0 && header.szlDevice.cy > 0
                              ? double(header.szlDevice.cy) / header.szlMillimeters.cy
                              : 96 / 25.4;
    QRectF frame(
        QPointF(header.rclFrame.left * xPerMm / 100, header.rclFrame.top * yPerMm / 100),
        QPointF(header.rclFrame.right * xPerMm / 100, header.rclFrame.bottom * yPerMm / 100));
    // Written as a negated test so that a NaN also counts as empty. The bounds include their last
    // pixel, hence the 1 added: 0 to 99 is 100 pixels wide.
    if (!(frame.width() >= 1 && frame.height() >= 1))
        frame = QRectF(QPointF(header.rclBounds.left, header.rclBounds.top),
                       QPointF(header.rclBounds.right + 1.0, header.rclBounds.bottom + 1.0));
    if (!(frame.width() >= 1 && frame.height() >= 1))
        return fail(QStringLiteral("рамка картинки в заголовке пуста"));
    // One factor for both sides keeps the proportions, and the 1.0 prevents enlarging. A frame of
    // 8192 by 1024 gets 0.5 and becomes 4096 by 512.
    const double scale = std::min(1.0, MaxSide / std::max(frame.width(), frame.height()));
    const QSize size(std::max(1, qRound(frame.width() * scale)),
                     std::max(1, qRound(frame.height() * scale)));

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Moves the frame's corner to the origin and then scales: with the frame starting at 50
        // and a scale of 0.5, device x 250 becomes 100. The inner block ends the canvas, and with
        // it its painter, before the image is returned.
        Canvas canvas(image,
                      QTransform::fromTranslate(-frame.left(), -frame.top()) *
                          QTransform::fromScale(scale, scale),
                      (xPerMm + yPerMm) / 2);
        EmfPlayer player(canvas);
        for (const Record &r : records) {
            const auto type = r.get<U_EMR>().iType;
            // libuemf checks each known record's counts and offsets against
            // its size; a record that fails is not drawn.
            if (type < U_EMR_MIN || type > U_EMR_MAX || !U_emf_record_safe(r.data))
                continue;
            if (!player.play(r, type))
                break;
        }
    }
    if (error)
        error->clear();
    return image;
}
