#pragma once

#include "chart/chart_surface.h"

#include <QImage>
#include <functional>
#include <vector>

// The chart bitmap the program shows. The area that scrolls is kept as a ring
// of columns: a scroll moves the column that stands for x = 0 and rewrites
// only the columns it exposes, so a tick costs the same on any panel size.
// Every pixel read back, for the screen or for a picture, is the one a bitmap
// scrolled by copying would hold.
class ChartCanvas final : public ChartSurface
{
public:
    explicit ChartCanvas(const QFont &font);

    // A new bitmap of `size` filled with `fill`, which also becomes the brush.
    void reset(QSize size, const QColor &fill);

    QSize size() const override { return m_bitmap.size(); }
    void clear(const QColor &brush) override;
    void scrollLeft(int right, int bottom, int step, int times) override;

    // Paints the pixels of `area` with `painter` at the same coordinates.
    void draw(QPainter &painter, const QRect &area) const;
    // The pixels of `area`; black where it leaves the bitmap.
    QImage grab(const QRect &area) const;
    QImage grab() const { return grab(QRect(QPoint(0, 0), size())); }

    // The area changed since the last call.
    QRect takeChanged();
    // Called at the first change after takeChanged().
    void setChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

protected:
    void paint(const QRect &bounds, const Drawing &draw) override;

private:
    void changed(const QRect &area);
    // Fills what of `area` the bitmap has not filled since it was cleared.
    void fillUpTo(const QRect &area);
    // Makes `area` the ring (an empty one flattens the ring into the bitmap).
    void setRingArea(const QRect &area);
    // Copies the pixels of `r` (inside the bitmap) to or from rows `stride`
    // pixels apart.
    void readPixels(const QRect &r, quint32 *out, qsizetype stride) const;
    void writePixels(const QRect &r, const quint32 *in, qsizetype stride);
    // The same for columns [x0, x1) of one ring row.
    void readRing(int y, int x0, int x1, quint32 *out) const;
    void writeRing(int y, int x0, int x1, const quint32 *in);
    int ringColumn(int x) const { return (m_offset + x) % m_ringArea.width(); }

    // Rows of an image this canvas owns alone, without a detach check per row.
    struct Rows {
        uchar *bits = nullptr;
        qsizetype stride = 0;
        quint32 *operator[](int y) const { return reinterpret_cast<quint32 *>(bits + y * stride); }
    };
    static Rows rowsOf(QImage &image) { return {image.bits(), image.bytesPerLine()}; }

    QImage m_bitmap; // holds every pixel outside the ring area
    QRect m_filled;  // of the bitmap; beyond it every pixel is m_clearPixel
    QRgb m_clearPixel = 0;
    QImage m_ring; // the ring area's columns, turned by m_offset
    Rows m_bitmapRows;
    Rows m_ringRows;
    QRect m_ringArea; // starts at (0, 0); empty while nothing scrolls
    int m_offset = 0; // ring column holding bitmap column 0
    QRect m_changed;
    std::function<void()> m_listener;
    QImage m_piece; // kept, so that its paint engine is made once
    Rows m_pieceRows;
    std::vector<quint32> m_tail;
};
