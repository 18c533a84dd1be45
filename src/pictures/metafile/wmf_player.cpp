/*
 * Checks a WMF file and plays it record by record onto a white image through a Canvas. renderWmf
 * walks the whole record list before drawing, so a broken length gives an error rather than half a
 * picture, and it works out the picture's box and pixel size on the way. It then hands the records
 * in file order to WmfPlayer, which unpacks them with libuemf's getters and turns them into canvas
 * calls. The order matters: the window, selected objects, object slots and saved states live in
 * the canvas and carry over from one record to the next.
 */
#include "pictures/metafile/metafile_canvas.h"
#include "pictures/metafile/metafile_dib.h"
#include "pictures/metafile/metafile_picture.h"

#include <uwmf.h>

#include <algorithm>
#include <cstring>

using namespace metafile;

namespace {
// Pictures without a placeable header are as many pixels as their window
// has units, scaled down to at most this many a side.
constexpr double MaxSide = 4096;
// Screen resolution the placeable header's inches are shown at.
constexpr double ScreenDpi = 96;

static_assert(U_WMR_CREATEPENINDIRECT == 0xFA && U_WMR_DIBCREATEPATTERNBRUSH == 0x42,
              "record types are the low byte of the function number");

QString fault(const QString &why)
{
    return QStringLiteral("Файл не является метафайлом Windows (WMF): %1").arg(why);
}

// Copies the bytes instead of casting the pointer, because fields inside a record need not be
// aligned for T. The caller must make sure that sizeof(T) bytes can be read at p.
template <class T> T read(const char *p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

QColor colour(U_COLORREF c)
{
    return QColor(c.Red, c.Green, c.Blue);
}

QPointF point(U_POINT16 p)
{
    return QPointF(p.x, p.y);
}

// The corners are kept in the order given, so a record with right below left makes a rectangle of
// negative width.
QRectF rect(U_RECT16 r)
{
    return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// Reads count points of four bytes each without a bounds check; callers compare count * 4 with the
// bytes left in the record first.
QPolygonF points(const char *at, qsizetype count)
{
    QPolygonF out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out << point(read<U_POINT16>(at + i * 4));
    return out;
}

// Only the low four bits choose the line pattern, so 0x0105 gives 5, no pen. Values without a case
// of their own, such as 6, draw solid.
Qt::PenStyle penStyle(quint16 style)
{
    switch (style & 0x0F) {
    case 1: return Qt::DashLine;
    case 2:
    case 8: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// libuemf's getters trust the lengths and counts inside these records: they
// must fit in the record before a getter is called.
bool countsFit(const char *r, quint32 size, int type)
{
    // Gives 0 for a word past the record's end, so a count can be fetched before the size test
    // that follows has confirmed the record is long enough.
    const auto word = [&](quint32 at) { return at + 2 <= size ? read<quint16>(r + at) : 0; };
    switch (type) {
    case U_WMR_TEXTOUT: {
        // The string is padded to an even length and followed by four bytes of position. With n =
        // 5 the text takes 6 bytes, so the record needs 8 + 6 + 4 = 18. A negative count is
        // refused.
        const auto n = qint16(word(6));
        return size >= 8 && n >= 0 && 8 + quint32((n + 1) & ~1) + 4 <= size;
    }
    case U_WMR_EXTTEXTOUT: {
        // The eight-byte rectangle is present only when one of these two options is set. Five
        // characters with EtoOpaque need 14 + 8 + 5 = 27 bytes. The character spacings that may
        // follow are not counted here; WmfPlayer::text checks them.
        const auto n = qint16(word(10));
        const quint32 box = word(12) & (EtoOpaque | EtoClipped) ? 8 : 0;
        return size >= 14 && n >= 0 && 14 + box + quint32(n) <= size;
    }
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: return size >= 8 && 8 + 4 * quint32(word(6)) <= size;
    // The table of point counts comes before the points, so it must itself fit before its entries
    // are added up. Two polygons of 3 and 4 points take 8 + 4 + 28 = 40 bytes.
    case U_WMR_POLYPOLYGON: {
        const quint32 polys = word(6);
        if (size < 8 || 8 + 2 * polys > size)
            return false;
        quint32 points = 0;
        for (quint32 i = 0; i < polys; ++i)
            points += word(8 + 2 * i);
        return 8 + 2 * polys + 4 * points <= size;
    }
    default: return true;
    }
}

// Carries out single records on a canvas it only refers to, so the canvas must outlive it. It
// keeps nothing between records itself.
class WmfPlayer
{
public:
    WmfPlayer(Canvas &canvas) : c(canvas) {}
    // False at the end-of-file record.
    bool play(const char *r, quint32 size);

private:
    // WMF creation records carry no index: the slot follows from the order of creations and
    // deletions. That is why even objects that are not drawn have to go through here.
    void create(const GdiObject &o) { c.putObject(c.firstFreeObject(), o); }
    void text(QPointF at, const char *s, qsizetype length, const int16_t *dx, const char *end,
              quint32 options, const QRectF *box);
    void blit(const QRectF &dest, const char *dib, const char *end, QPointF src, QSizeF srcSize,
              bool fromBottom, quint32 rop);

    Canvas &c;
};

// Decodes the string with the selected font's character set, so the font must have been selected
// before the text record is played. A length that is negative or runs past the end of the record
// draws nothing.
void WmfPlayer::text(QPointF at, const char *s, qsizetype length, const int16_t *dx,
                     const char *end, quint32 options, const QRectF *box)
{
    if (length < 0 || length > end - s)
        return;
    QList<double> advances;
    const char *d = reinterpret_cast<const char *>(dx);
    // Spacings are taken only when the whole array lies between the string and the record's end;
    // otherwise the list stays empty and the text is still drawn. There is one entry per byte of
    // the string.
    if (d && d >= s && length * 2 <= end - d)
        for (qsizetype i = 0; i < length; ++i)
            advances << read<int16_t>(d + i * 2);
    c.text(at, decodeAnsiText(QByteArrayView(s, length), c.dc.font.charset), advances, options,
           box);
}

// Draws the bitmap at dib, which reaches at most to end, into dest. With fromBottom, the source
// rectangle's y is counted from the bitmap's lower edge.
void WmfPlayer::blit(const QRectF &dest, const char *dib, const char *end, QPointF src,
                     QSizeF srcSize, bool fromBottom, quint32 rop)
{
    // With no bitmap, three operation codes fill the rectangle: with black, with white or with the
    // brush. Other codes leave the image as it is.
    if (!dib || dib >= end) {
        static const QColor black(Qt::black), white(Qt::white);
        if (rop == 0x00000042)
            c.fillRect(dest, &black);
        else if (rop == 0x00FF0062)
            c.fillRect(dest, &white);
        else if (rop == 0x00F00021)
            c.fillRect(dest);
        return;
    }
    const QImage image = packedDibToImage(QByteArrayView(dib, end - dib));
    // The image's rows count from the top, so a source measured from the bottom is turned over:
    // height 100, y 10 and 30 rows give 100 - 10 - 30 = 60. This is done only for a positive
    // height, which marks a bottom-up bitmap, and only for headers of 40 bytes or more, where the
    // height is the 32-bit value at offset 8.
    if (fromBottom && end - dib >= 12 && read<int32_t>(dib) >= 40 && read<int32_t>(dib + 8) > 0)
        src.setY(image.height() - src.y() - srcSize.height());
    c.image(dest, image, QRectF(src, srcSize), rop);
}

// Expects r to point at a whole record of at least six bytes, which renderWmf has made sure of. A
// record that cannot be read is passed over and still returns true, so the rest of the picture is
// played.
bool WmfPlayer::play(const char *r, quint32 size)
{
    const char *end = r + size;
    // The function number follows the four-byte length. Its high byte is ignored, so the case
    // labels are low bytes only.
    const int type = static_cast<unsigned char>(r[4]);
    if (!countsFit(r, size, type))
        return true;
    U_POINT16 p{}, q{};
    U_RECT16 box{};
    uint16_t mode = 0;
    U_COLORREF crf{};
    switch (type) {
    case U_WMR_EOF: return false;

    case U_WMR_SETWINDOWORG:
        if (U_WMRSETWINDOWORG_get(r, &p))
            c.dc.windowOrg = point(p);
        break;
    // Replaces the window renderWmf started with. The viewport stays the size of the image, so a
    // new extent changes the scale of what is drawn after it.
    case U_WMR_SETWINDOWEXT:
        if (U_WMRSETWINDOWEXT_get(r, &p))
            c.dc.windowExt = QSizeF(p.x, p.y);
        break;
    case U_WMR_OFFSETWINDOWORG:
        if (U_WMROFFSETWINDOWORG_get(r, &p))
            c.dc.windowOrg += point(p);
        break;
    case U_WMR_SCALEWINDOWEXT:
        // q holds the multipliers and p the divisors: a width of 1000 with q.x = 3 and p.x = 2
        // becomes 1500. A zero divisor leaves the extent alone.
        if (U_WMRSCALEWINDOWEXT_get(r, &p, &q) && p.x != 0 && p.y != 0)
            c.dc.windowExt =
                QSizeF(c.dc.windowExt.width() * q.x / p.x, c.dc.windowExt.height() * q.y / p.y);
        break;
    case U_WMR_SETMAPMODE:
        // The image is the only device here: every mode maps the window
        // onto it, the isotropic one keeping the aspect. For the same
        // reason viewport records, made for the writer's device, are not
        // played.
        if (U_WMRSETMAPMODE_get(r, &mode))
            c.dc.mapMode = mode == MmIsotropic ? MmIsotropic : MmAnisotropic;
        break;
    case U_WMR_SETBKMODE:
        if (U_WMRSETBKMODE_get(r, &mode))
            c.dc.opaqueBackground = mode == 2;
        break;
    case U_WMR_SETPOLYFILLMODE:
        if (U_WMRSETPOLYFILLMODE_get(r, &mode))
            c.dc.fillRule = mode == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        break;
    case U_WMR_SETSTRETCHBLTMODE:
        if (U_WMRSETSTRETCHBLTMODE_get(r, &mode))
            c.dc.smoothStretch = mode == U_HALFTONE;
        break;
    case U_WMR_SETTEXTALIGN:
        if (U_WMRSETTEXTALIGN_get(r, &mode))
            c.dc.textAlign = mode;
        break;
    case U_WMR_SETTEXTCOLOR:
        if (U_WMRSETTEXTCOLOR_get(r, &crf))
            c.dc.textColor = colour(crf);
        break;
    case U_WMR_SETBKCOLOR:
        if (U_WMRSETBKCOLOR_get(r, &crf))
            c.dc.bkColor = colour(crf);
        break;

    case U_WMR_SAVEDC: c.save(); break;
    case U_WMR_RESTOREDC: {
        int16_t which = 0;
        // The number is signed: in GDI a negative one counts back from the latest saved state.
        if (U_WMRRESTOREDC_get(r, &which))
            c.restore(which);
        break;
    }

    case U_WMR_MOVETO:
        if (U_WMRMOVETO_get(r, &p))
            c.moveTo(point(p));
        break;
    case U_WMR_LINETO:
        if (U_WMRLINETO_get(r, &p))
            c.lineTo(point(p));
        break;
    case U_WMR_SETPIXEL:
        if (U_WMRSETPIXEL_get(r, &crf, &p))
            c.setPixel(point(p), colour(crf));
        break;
    case U_WMR_RECTANGLE:
        if (U_WMRRECTANGLE_get(r, &box))
            c.rectangle(rect(box));
        break;
    case U_WMR_ELLIPSE:
        if (U_WMRELLIPSE_get(r, &box))
            c.ellipse(rect(box));
        break;
    case U_WMR_ROUNDRECT: {
        int16_t w = 0, h = 0;
        if (U_WMRROUNDRECT_get(r, &w, &h, &box))
            c.roundRect(rect(box), QSizeF(w, h));
        break;
    }
    case U_WMR_ARC:
        if (U_WMRARC_get(r, &p, &q, &box))
            c.arc(Arc, rect(box), point(p), point(q));
        break;
    case U_WMR_PIE:
        if (U_WMRPIE_get(r, &p, &q, &box))
            c.arc(Pie, rect(box), point(p), point(q));
        break;
    case U_WMR_CHORD:
        if (U_WMRCHORD_get(r, &p, &q, &box))
            c.arc(Chord, rect(box), point(p), point(q));
        break;
    case U_WMR_POLYGON:
    case U_WMR_POLYLINE: {
        uint16_t n = 0;
        const char *data = nullptr;
        const int ok = type == U_WMR_POLYGON ? U_WMRPOLYGON_get(r, &n, &data)
                                             : U_WMRPOLYLINE_get(r, &n, &data);
        // The test of data against end comes first, so the difference cannot be negative when it
        // is cast to an unsigned size.
        if (!ok || !data || data > end || size_t(n) * 4 > size_t(end - data))
            break;
        if (type == U_WMR_POLYGON)
            c.polygon(points(data, n));
        else
            c.polyline(points(data, n));
        break;
    }
    case U_WMR_POLYPOLYGON: {
        uint16_t polys = 0;
        const uint16_t *counts = nullptr;
        const char *data = nullptr;
        if (!U_WMRPOLYPOLYGON_get(r, &polys, &counts, &data) || !counts || !data)
            break;
        // The counts are read through a byte pointer with read(), so the table's alignment does
        // not matter.
        const char *countBytes = reinterpret_cast<const char *>(counts);
        if (countBytes > end || size_t(polys) * 2 > size_t(end - countBytes))
            break;
        QList<QPolygonF> list;
        for (uint16_t i = 0; i < polys; ++i) {
            const auto n = read<uint16_t>(countBytes + i * 2);
            // Each polygon is checked against what is left of the record after the ones before it.
            // If one does not fit, the whole record is dropped, since nothing is drawn until the
            // list is complete.
            if (data > end || size_t(n) * 4 > size_t(end - data))
                return true;
            list << points(data, n);
            data += size_t(n) * 4;
        }
        c.polyPolygon(list);
        break;
    }

    case U_WMR_INTERSECTCLIPRECT:
        if (U_WMRINTERSECTCLIPRECT_get(r, &box))
            c.intersectClip(rect(box));
        break;
    case U_WMR_EXCLUDECLIPRECT:
        if (U_WMREXCLUDECLIPRECT_get(r, &box))
            c.excludeClip(rect(box));
        break;
    case U_WMR_OFFSETCLIPRGN:
        if (U_WMROFFSETCLIPRGN_get(r, &p))
            c.offsetClip(point(p));
        break;

    case U_WMR_CREATEPENINDIRECT: {
        U_PEN pen{};
        if (!U_WMRCREATEPENINDIRECT_get(r, &pen))
            break;
        GdiObject o;
        o.kind = GdiObject::PenObject;
        o.pen.style = penStyle(pen.Style);
        // Only the first word of the width is used, as a signed number of logical units; 0 asks
        // for a line one device pixel wide.
        o.pen.width = int16_t(pen.Widthw[0]);
        o.pen.color = colour(pen.Color);
        create(o);
        break;
    }
    case U_WMR_CREATEBRUSHINDIRECT: {
        const char *b = nullptr;
        if (!U_WMRCREATEBRUSHINDIRECT_get(r, &b) || !b || end - b < U_SIZE_WLOGBRUSH)
            break;
        // The style is at byte 0, the colour at 2 and the hatch number at 6. The hatch is read
        // only for hatched brushes; otherwise it keeps its default of -1.
        const auto style = read<uint16_t>(b);
        GdiObject o;
        o.kind = GdiObject::BrushObject;
        o.brush.null = style == U_BS_NULL;
        o.brush.color = colour(read<U_COLORREF>(b + 2));
        if (style == U_BS_HATCHED)
            o.brush.hatch = read<uint16_t>(b + 6);
        create(o);
        break;
    }
    case U_WMR_DIBCREATEPATTERNBRUSH: {
        uint16_t style = 0, usage = 0;
        const char *bm16 = nullptr, *dib = nullptr;
        GdiObject o;
        o.kind = GdiObject::BrushObject;
        o.brush.color = Qt::gray; // when the pattern cannot be read
        if (U_WMRDIBCREATEPATTERNBRUSH_get(r, &style, &usage, &bm16, &dib) && dib && dib < end)
            o.brush.pattern = packedDibToImage(QByteArrayView(dib, end - dib));
        // Runs even when the bitmap could not be read, so the slot is taken and later indexes
        // still name the right objects.
        create(o);
        break;
    }
    case U_WMR_CREATEFONTINDIRECT: {
        const char *f = nullptr;
        if (!U_WMRCREATEFONTINDIRECT_get(r, &f) || !f || end - f < U_SIZE_FONT_CORE)
            break;
        GdiObject o;
        o.kind = GdiObject::FontObject;
        // Fields are picked by byte offset; the words at 2 and 6 are not used. The height keeps
        // its sign, which tells an em height from a cell height.
        o.font.height = read<int16_t>(f);
        o.font.escapement = read<int16_t>(f + 4);
        o.font.weight = read<int16_t>(f + 8);
        o.font.italic = f[10];
        o.font.underline = f[11];
        o.font.strikeOut = f[12];
        // The cast keeps sets above 127 positive where char is signed: 204 would otherwise come
        // out as -52.
        o.font.charset = static_cast<unsigned char>(f[13]);
        const char *face = f + U_SIZE_FONT_CORE;
        // The name may fill its 32 bytes without a terminating zero, and the record may end
        // sooner, so the search for the zero stops at whichever limit comes first.
        const qsizetype room = std::min<qsizetype>(32, end - face);
        const qsizetype n = qsizetype(strnlen(face, size_t(room)));
        o.font.face = decodeAnsiText(QByteArrayView(face, n), o.font.charset);
        create(o);
        break;
    }
    case U_WMR_CREATEPALETTE:
    case U_WMR_CREATEPATTERNBRUSH:
    case U_WMR_CREATEREGION: {
        // Not drawn, but each takes a slot that later indexes count.
        GdiObject o;
        o.kind = GdiObject::OtherObject;
        // The bitmap of this brush is not read; shapes filled with it come out grey instead of in
        // the previously selected brush.
        if (type == U_WMR_CREATEPATTERNBRUSH) {
            o.kind = GdiObject::BrushObject;
            o.brush.color = Qt::gray;
        }
        create(o);
        break;
    }
    case U_WMR_SELECTOBJECT: {
        uint16_t index = 0;
        // An index for which the table gives no object leaves the current selection in place.
        if (U_WMRSELECTOBJECT_get(r, &index))
            if (const GdiObject *o = c.object(index))
                c.select(*o);
        break;
    }
    case U_WMR_DELETEOBJECT: {
        uint16_t index = 0;
        // A deleted slot can be taken again: with 0, 1 and 2 in use, deleting 1 makes the next
        // created object number 1.
        if (U_WMRDELETEOBJECT_get(r, &index))
            c.deleteObject(index);
        break;
    }

    case U_WMR_TEXTOUT: {
        int16_t length = 0;
        const char *s = nullptr;
        if (U_WMRTEXTOUT_get(r, &p, &length, &s) && s)
            text(point(p), s, length, nullptr, end, 0, nullptr);
        break;
    }
    case U_WMR_EXTTEXTOUT: {
        int16_t length = 0;
        uint16_t options = 0;
        const char *s = nullptr;
        const int16_t *dx = nullptr;
        if (!U_WMREXTTEXTOUT_get(r, &p, &length, &options, &s, &dx, &box) || !s)
            break;
        // The rectangle means something only when one of the two options is set, so otherwise a
        // null pointer is passed. The frame is a local variable and lasts just for the call.
        const QRectF frame = rect(box);
        const bool hasBox = options & (EtoOpaque | EtoClipped);
        text(point(p), s, length, dx, end, options, hasBox ? &frame : nullptr);
        break;
    }

    case U_WMR_PATBLT: {
        uint32_t rop = 0;
        // The null bitmap sends blit to its plain fills. Here and in the bitmap records below, q
        // is the width and height of the destination, not a second corner.
        if (U_WMRPATBLT_get(r, &p, &q, &rop))
            blit(QRectF(point(p), QSizeF(q.x, q.y)), nullptr, end, {}, {}, false, rop);
        break;
    }
    case U_WMR_DIBBITBLT: {
        U_POINT16 src{};
        uint32_t rop = 0;
        const char *dib = nullptr;
        // The bitmap may be absent, in which case blit fills the rectangle. The source has the
        // same size as the destination, and its y is counted from the top.
        if (U_WMRDIBBITBLT_get(r, &p, &q, &src, &rop, &dib))
            blit(QRectF(point(p), QSizeF(q.x, q.y)), dib, end, point(src), QSizeF(q.x, q.y), false,
                 rop);
        break;
    }
    case U_WMR_DIBSTRETCHBLT: {
        U_POINT16 src{}, srcSize{};
        uint32_t rop = 0;
        const char *dib = nullptr;
        if (U_WMRDIBSTRETCHBLT_get(r, &p, &q, &src, &srcSize, &rop, &dib))
            blit(QRectF(point(p), QSizeF(q.x, q.y)), dib, end, point(src),
                 QSizeF(srcSize.x, srcSize.y), false, rop);
        break;
    }
    case U_WMR_STRETCHDIB: {
        U_POINT16 src{}, srcSize{};
        uint16_t usage = 0;
        uint32_t rop = 0;
        const char *dib = nullptr;
        // Unlike the two records above, this one draws nothing without a bitmap, and its source y
        // is counted from the bottom.
        if (U_WMRSTRETCHDIB_get(r, &p, &q, &src, &srcSize, &usage, &rop, &dib) && dib)
            blit(QRectF(point(p), QSizeF(q.x, q.y)), dib, end, point(src),
                 QSizeF(srcSize.x, srcSize.y), true, rop);
        break;
    }
    case U_WMR_SETDIBTODEV: {
        U_POINT16 src{};
        uint16_t usage = 0, scans = 0, start = 0;
        const char *dib = nullptr;
        // The record has no operation code of its own, so a fixed one is passed. The source is as
        // large as the destination.
        if (U_WMRSETDIBTODEV_get(r, &p, &q, &src, &usage, &scans, &start, &dib) && dib)
            blit(QRectF(point(p), QSizeF(q.x, q.y)), dib, end, point(src), QSizeF(q.x, q.y), true,
                 0x00CC0020);
        break;
    }
    default: break;
    }
    return true;
}
} // namespace

// Works in four stages: headers, record list, picture size, playing. Failures are reported only in
// the first three; once playing starts an image is returned and *error is cleared.
QImage renderWmf(const QByteArray &bytes, QString *error)
{
    // Returns a null image, so that a check can report its reason and leave the function in one
    // statement.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = fault(why);
        return QImage();
    };
    const char *data = bytes.constData();
    const char *limit = data + bytes.size();
    if (bytes.isEmpty())
        return fail(QStringLiteral("файл пуст"));
    // The placeable header is read here: libuemf's reader wants 22 bytes
    // more than a file with it holds at the least.
    U_WMRPLACEABLE placeable{};
    const bool hasPlaceable = bytes.size() >= 4 && read<quint32>(data) == 0x9AC6CDD7;
    // The offset of the standard header: zero, or just past the placeable one. The size test below
    // covers both, so the two copies after it stay inside the data.
    const qsizetype headerAt = hasPlaceable ? U_SIZE_WMRPLACEABLE : 0;
    if (bytes.size() < headerAt + U_SIZE_WMRHEADER)
        return fail(QStringLiteral("заголовок обрезан: %1 байт, нужно не меньше %2")
                        .arg(bytes.size())
                        .arg(headerAt + U_SIZE_WMRHEADER));
    if (hasPlaceable)
        std::memcpy(&placeable, data, U_SIZE_WMRPLACEABLE);
    U_WMRHEADER header{};
    std::memcpy(&header, data + headerAt, U_SIZE_WMRHEADER);
    if ((header.iType != 1 && header.iType != 2) || header.Size16w != 9 ||
        (header.version != 0x0100 && header.version != 0x0300))
        return fail(QStringLiteral("в заголовке нет признаков метафайла (тип %1, версия %2)")
                        .arg(header.iType)
                        .arg(header.version, 4, 16, QLatin1Char('0')));
    // The placeable header has been copied already and the call starts after it, so its placeable
    // result goes into a throwaway. The length returned therefore leaves that header out, and
    // headerAt is added back.
    U_WMRPLACEABLE none{};
    const int headerLength = wmfheader_get(data + headerAt, limit, &none, &header);
    if (headerLength <= 0)
        return fail(QStringLiteral("заголовок повреждён"));
    const qsizetype headerSize = headerAt + headerLength;

    // Every record must lie inside the data before any is drawn.
    QList<QPair<const char *, quint32>> records;
    // The window as the records set it, which serves as the picture's box when there is no
    // placeable header.
    QPointF windowOrg;
    QSizeF windowExt;
    for (const char *r = data + headerSize; r < limit;) {
        const int number = int(records.size()) + 1;
        const qsizetype at = r - data;
        if (limit - r < 4)
            return fail(QStringLiteral("запись %1 по смещению %2 обрезана").arg(number).arg(at));
        const auto words = read<quint32>(r);
        // The length counts 16-bit words and includes its own field. It is doubled in 64 bits
        // because 0x80000000 words would wrap to 0 in 32 bits and pass the test.
        if (quint64(words) * 2 > quint64(limit - r))
            return fail(QStringLiteral("запись %1 по смещению %2 длиной %3 байт выходит за конец "
                                       "файла (%4 байт)")
                            .arg(number)
                            .arg(at)
                            .arg(quint64(words) * 2)
                            .arg(bytes.size()));
        // Three words are the least a record can have: four bytes of length and two of function
        // number. This makes the read of r[4] valid, and refusing size 0 ensures that the loop
        // moves forward.
        const size_t size = words < 3 ? 0 : U_WMRRECSAFE_get(r, limit);
        if (size == 0)
            return fail(QStringLiteral("запись %1 по смещению %2 имеет неверную длину %3 байт")
                            .arg(number)
                            .arg(at)
                            .arg(quint64(words) * 2));
        records.append({r, quint32(size)});
        const int type = static_cast<unsigned char>(r[4]);
        U_POINT16 p{};
        // The first extent with both sides positive is kept; until then a later one replaces it,
        // so 800 by -600 gives way to a later 400 by 300. In the same way the first origin other
        // than (0, 0) is kept.
        if (type == U_WMR_SETWINDOWEXT && windowExt.isEmpty() && U_WMRSETWINDOWEXT_get(r, &p))
            windowExt = QSizeF(p.x, p.y);
        if (type == U_WMR_SETWINDOWORG && windowOrg.isNull() && U_WMRSETWINDOWORG_get(r, &p))
            windowOrg = point(p);
        r += size;
        // Bytes after the end-of-file record are not looked at. A file without that record is
        // accepted too, if its last record ends exactly at the end of the data.
        if (type == U_WMR_EOF)
            break;
    }

    // The picture's box in logical units and its size on screen.
    QRectF box;
    QSizeF pixels;
    if (hasPlaceable) {
        box = rect(placeable.Dst).normalized();
        // Logical units per inch, with 1440 standing in for zero so that the division is defined.
        // A box 2880 units wide at 1440 per inch becomes 2 inches, or 192 pixels.
        const double inch = placeable.Inch ? placeable.Inch : 1440;
        pixels = box.size() * (ScreenDpi / inch);
    } else {
        // The box keeps the sign of the extent, which the canvas needs for the direction of the
        // axes, while the pixel size takes its absolute value.
        box = QRectF(windowOrg, windowExt);
        pixels = QSizeF(std::abs(windowExt.width()), std::abs(windowExt.height()));
    }
    if (!(pixels.width() >= 1 && pixels.height() >= 1))
        return fail(hasPlaceable ? QStringLiteral("рамка картинки в заголовке пуста")
                                 : QStringLiteral("нет ни рамки картинки, ни размеров окна"));
    // Shrinks but never enlarges, by one factor for both sides: 8000 by 6000 gives 0.512 and an
    // image of 4096 by 3072. A very thin picture, such as 32767 by 1, would round to zero height
    // and is held at one pixel.
    const double scale = std::min(1.0, MaxSide / std::max(pixels.width(), pixels.height()));
    const QSize size(std::max(1, qRound(pixels.width() * scale)),
                     std::max(1, qRound(pixels.height() * scale)));

    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The block destroys the canvas, and the painter it holds on the image, before the image
        // is returned. The resolution can be 0 because the fixed map modes that would use it are
        // never set here.
        Canvas canvas(image, QTransform(), 0);
        canvas.dc.mapMode = MmAnisotropic;
        // Maps the picture's box onto the whole image. These are only starting values; window
        // records in the file replace them.
        canvas.dc.windowOrg = box.topLeft();
        canvas.dc.windowExt = box.size();
        canvas.dc.viewportExt = QSizeF(size);
        WmfPlayer player(canvas);
        for (const auto &[r, length] : records)
            if (!player.play(r, length))
                break;
    }
    if (error)
        error->clear();
    return image;
}
