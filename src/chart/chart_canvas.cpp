#include "chart/chart_canvas.h"

#include "platform/large_image.h"

#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
// The ring's rows are an odd number of cache lines long: a scroll walks down
// a column, and rows a power of two apart would crowd into few cache sets.
QImage ringImage(QSize size)
{
    constexpr qsizetype Line = 64;
    const qsizetype stride = (((qsizetype(size.width()) * 4 + Line - 1) / Line) | 1) * Line;
    return largeImage(size, stride);
}
} // namespace

ChartCanvas::ChartCanvas(const QFont &font) : ChartSurface(font) {}

void ChartCanvas::reset(QSize size, const QColor &fill)
{
    m_ringArea = QRect();
    m_ring = QImage();
    m_ringRows = {};
    m_bitmap = largeImage(size);
    m_bitmapRows = rowsOf(m_bitmap);
    clear(fill);
}

void ChartCanvas::clear(const QColor &brush)
{
    setBrush(brush);
    m_ringArea = QRect(); // the stale bitmap under the ring is cleared too
    // Filled when first touched: the bitmap is as large as the desktop, and
    // most of it may never be drawn on or shown.
    m_filled = QRect();
    m_clearPixel = brush.rgb();
    changed(m_bitmap.rect());
}

void ChartCanvas::fillUpTo(const QRect &area)
{
    const QRect wanted = area & m_bitmap.rect();
    if (wanted.isEmpty() || m_filled.contains(wanted))
        return;
    const QRect grown = m_filled.isEmpty() ? wanted : (m_filled | wanted);
    for (const QRect &r : QRegion(grown).subtracted(QRegion(m_filled)))
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(m_bitmapRows[y] + r.left(), r.width(), m_clearPixel);
    m_filled = grown;
}

void ChartCanvas::setRingArea(const QRect &area)
{
    if (area == m_ringArea)
        return;
    for (int y = 0; y < m_ringArea.height(); ++y)
        readRing(y, 0, m_ringArea.width(), m_bitmapRows[y]);
    m_ringArea = area;
    m_offset = 0;
    if (area.isEmpty())
        return;
    fillUpTo(area);
    if (m_ring.size() != area.size()) {
        m_ring = ringImage(area.size());
        m_ringRows = rowsOf(m_ring);
    }
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(m_ringRows[y], m_bitmapRows[y], size_t(area.width()) * sizeof(quint32));
}

void ChartCanvas::readRing(int y, int x0, int x1, quint32 *out) const
{
    const quint32 *from = m_ringRows[y];
    const int p = ringColumn(x0);
    const int first = std::min(x1 - x0, m_ringArea.width() - p);
    std::memcpy(out, from + p, size_t(first) * sizeof(quint32));
    std::memcpy(out + first, from, size_t(x1 - x0 - first) * sizeof(quint32));
}

void ChartCanvas::writeRing(int y, int x0, int x1, const quint32 *in)
{
    quint32 *to = m_ringRows[y];
    const int p = ringColumn(x0);
    const int first = std::min(x1 - x0, m_ringArea.width() - p);
    std::memcpy(to + p, in, size_t(first) * sizeof(quint32));
    std::memcpy(to, in + first, size_t(x1 - x0 - first) * sizeof(quint32));
}

void ChartCanvas::scrollLeft(int right, int bottom, int step, int times)
{
    const int s = std::min(right, m_bitmap.width());
    const int h = std::min(bottom, m_bitmap.height());
    // A copy that lands wholly left of the bitmap moves nothing.
    if (times <= 0 || step <= 0 || s - step <= 0 || h <= 0)
        return;
    setRingArea(QRect(0, 0, s, h));

    // Each copy leaves its last `step` columns as they were, so after n copies
    // the columns from s - n·step on repeat the old last `step` columns.
    const qint64 shift = qint64(times) * step;
    if (times == 1 && 2 * step <= s) {
        // Each of them moves one step along the ring, to where bitmap column
        // 0 was kept: a copy of `step` columns whatever the width.
        const int from = ringColumn(s - step);
        m_offset = (m_offset + step) % s;
        const int to = ringColumn(s - step);
        for (int j = 0; j < step; ++j) {
            const int a = (from + j) % s;
            const int b = (to + j) % s;
            uchar *bits = m_ringRows.bits;
            for (int y = 0; y < h; ++y, bits += m_ringRows.stride) {
                auto *line = reinterpret_cast<quint32 *>(bits);
                line[b] = line[a];
            }
        }
    } else {
        m_tail.resize(size_t(step) * size_t(h));
        for (int y = 0; y < h; ++y)
            readRing(y, s - step, s, m_tail.data() + size_t(y) * size_t(step));
        m_offset = int((m_offset + shift) % s);
        const int first = int(std::max<qint64>(0, s - shift));
        const int firstTail = int((first + shift - s) % step);
        const int firstColumn = ringColumn(first);
        for (int y = 0; y < h; ++y) {
            quint32 *r = m_ringRows[y];
            const quint32 *t = m_tail.data() + size_t(y) * size_t(step);
            int p = firstColumn;
            int j = firstTail;
            for (int x = first; x < s; ++x) {
                r[p] = t[j];
                if (++p == s)
                    p = 0;
                if (++j == step)
                    j = 0;
            }
        }
    }
    changed(m_ringArea);
}

void ChartCanvas::readPixels(const QRect &r, quint32 *out, qsizetype stride) const
{
    for (int y = r.top(); y <= r.bottom(); ++y, out += stride) {
        int x = r.left();
        if (y < m_ringArea.height() && x < m_ringArea.width()) {
            const int end = std::min(r.right() + 1, m_ringArea.width());
            readRing(y, x, end, out);
            x = end;
        }
        std::memcpy(out + (x - r.left()), m_bitmapRows[y] + x,
                    size_t(r.right() + 1 - x) * sizeof(quint32));
    }
}

void ChartCanvas::writePixels(const QRect &r, const quint32 *in, qsizetype stride)
{
    for (int y = r.top(); y <= r.bottom(); ++y, in += stride) {
        int x = r.left();
        if (y < m_ringArea.height() && x < m_ringArea.width()) {
            const int end = std::min(r.right() + 1, m_ringArea.width());
            writeRing(y, x, end, in);
            x = end;
        }
        std::memcpy(m_bitmapRows[y] + x, in + (x - r.left()),
                    size_t(r.right() + 1 - x) * sizeof(quint32));
    }
}

void ChartCanvas::paint(const QRect &bounds, const Drawing &draw)
{
    const QRect b = bounds & m_bitmap.rect();
    if (b.isEmpty())
        return;
    fillUpTo(b);
    if (!b.intersects(m_ringArea)) {
        QPainter p(&m_bitmap);
        p.setClipRect(b); // beyond the bounds the bitmap may be unfilled yet
        draw(p, QPoint(0, 0));
        changed(b);
        return;
    }
    // Drawn on a copy of just these pixels, placed at the top-left of a
    // piece: its left and top edges are the bitmap's where the bounds reach
    // them and lie beyond the drawing elsewhere, so the painter clips exactly
    // where it would on the whole bitmap. Where the bitmap cuts the bounds on
    // the right or at the bottom the piece must end there too.
    const bool cut = b.right() != bounds.right() || b.bottom() != bounds.bottom();
    QImage exact;
    QImage *piece = &m_piece;
    Rows rows = m_pieceRows;
    if (cut) {
        exact = QImage(b.size(), QImage::Format_RGB32);
        piece = &exact;
        rows = rowsOf(exact);
    } else if (m_piece.width() < b.width() || m_piece.height() < b.height()) {
        m_piece = QImage(b.size().expandedTo(m_piece.size()), QImage::Format_RGB32);
        rows = m_pieceRows = rowsOf(m_piece);
    }
    const qsizetype stride = rows.stride / qsizetype(sizeof(quint32));
    readPixels(b, rows[0], stride);
    {
        QPainter p(piece);
        draw(p, b.topLeft());
    }
    writePixels(b, rows[0], stride);
    changed(b);
}

void ChartCanvas::draw(QPainter &painter, const QRect &area) const
{
    const QRect a = area & m_bitmap.rect();
    const QRect ring = a & m_ringArea;
    if (!ring.isEmpty()) {
        const int p = ringColumn(ring.left());
        const int first = std::min(ring.width(), m_ringArea.width() - p);
        painter.drawImage(ring.topLeft(), m_ring, QRect(p, ring.top(), first, ring.height()));
        if (first < ring.width())
            painter.drawImage(ring.topLeft() + QPoint(first, 0), m_ring,
                              QRect(0, ring.top(), ring.width() - first, ring.height()));
    }
    for (const QRect &r : QRegion(a).subtracted(QRegion(m_ringArea))) {
        const QRect filled = r & m_filled;
        if (!filled.isEmpty())
            painter.drawImage(filled.topLeft(), m_bitmap, filled);
        for (const QRect &clear : QRegion(r).subtracted(QRegion(m_filled)))
            painter.fillRect(clear, QColor::fromRgb(m_clearPixel));
    }
}

QImage ChartCanvas::grab(const QRect &area) const
{
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.translate(-area.topLeft());
    draw(p, area);
    return out;
}

QRect ChartCanvas::takeChanged()
{
    return std::exchange(m_changed, QRect());
}

void ChartCanvas::changed(const QRect &area)
{
    const bool first = m_changed.isEmpty();
    m_changed |= area;
    if (first && !m_changed.isEmpty() && m_listener)
        m_listener();
}
