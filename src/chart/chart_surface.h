#pragma once

#include "chart/chart_cursor.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// The chart bitmap as the tick and the redraw see it: as large as the desktop,
// drawn on with a few primitives and scrolled left in place. Two kinds exist:
// the ring canvas the program shows and a plain copy-scroll model for tests.
class ChartSurface
{
public:
    virtual ~ChartSurface() = default;
    Q_DISABLE_COPY_MOVE(ChartSurface)

    virtual QSize size() const = 0;

    // The pen and grid memory of what is drawn on this bitmap.
    ChartCursor cursor;

    // Fills the whole bitmap; the colour becomes the brush that text stands on.
    virtual void clear(const QColor &brush) = 0;

    // Copies the columns [1, right) of rows [0, bottom) onto the same bitmap
    // `step` pixels further left, `times` times in a row. Columns from right on
    // and rows from bottom on stay; so do the last `step` columns before right.
    virtual void scrollLeft(int right, int bottom, int step, int times) = 0;

    QColor brush() const { return m_brush; }
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }

    // A trace segment from `from` towards `to`; a 1-pixel line leaves out its
    // end point so that the next segment starts there without a double dot.
    void line(QPoint from, QPoint to, const QColor &colour, int width);
    void fillRect(const QRect &rect, const QColor &colour);
    // Text with its top-left corner at `at`, on a cell of the brush colour.
    void text(QPoint at, const QString &text, const QColor &colour);

protected:
    explicit ChartSurface(const QFont &font);
    void setBrush(const QColor &brush) { m_brush = brush; }

    // A borrowed drawing step: what a primitive paints, without an allocation
    // per primitive.
    class Drawing
    {
    public:
        template <class F>
        Drawing(const F &f)
            : m_call([](const void *f, QPainter &p, QPoint origin) {
                  (*static_cast<const F *>(f))(p, origin);
              }),
              m_f(&f)
        {
        }
        void operator()(QPainter &p, QPoint origin) const { m_call(m_f, p, origin); }

    private:
        void (*m_call)(const void *, QPainter &, QPoint);
        const void *m_f;
    };

    // Runs `draw` on a painter whose device holds at least the pixels of
    // `bounds` (in bitmap coordinates); `draw` subtracts `origin` from every
    // coordinate it paints at. Nothing outside `bounds` may be painted.
    virtual void paint(const QRect &bounds, const Drawing &draw) = 0;

private:
    QColor m_brush;
    QFont m_font;
};
