/*
 * Turns a line, rectangle or text into bounds and a drawing step, and hands both to the subclass's
 * paint(). The steps subtract the origin they get, so they work on the whole bitmap or a small
 * piece. They capture by reference, so paint() must run them before it returns.
 */
#include "chart/chart_surface.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

ChartSurface::ChartSurface(const QFont &font) : m_font(font) {}

void ChartSurface::line(QPoint from, QPoint to, const QColor &colour, int width)
{
    // Widths 0 and 1 are the same one-pixel line; flat caps leave its end out.
    const QPen pen = width <= 1 ? QPen(colour, 0, Qt::SolidLine, Qt::FlatCap)
                                : QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Leaves room for the pen's width and round caps: width 3 gives 5, so (10, 20) to (14, 25) is
    // bounded by x 5 to 19 and y 15 to 30.
    const int reach = std::max(width, 1) + 2;
    const QRect bounds = QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach);
    paint(bounds, [&](QPainter &p, QPoint origin) {
        p.setPen(pen);
        p.drawLine(from - origin, to - origin);
    });
}

void ChartSurface::fillRect(const QRect &rect, const QColor &colour)
{
    // A panel 30 pixels wide gives redrawChart's grid lines a width of -10, which ends here.
    if (rect.isEmpty())
        return;
    paint(rect, [&](QPainter &p, QPoint origin) { p.fillRect(rect.translated(-origin), colour); });
}

void ChartSurface::text(QPoint at, const QString &text, const QColor &colour)
{
    const QFontMetrics fm(m_font);
    const QRect cell(at, QSize(fm.horizontalAdvance(text), fm.height()));
    // drawText places text by its baseline, so the top-left point moves down by the ascent.
    const QPoint baseline = at + QPoint(0, fm.ascent());
    // Glyphs may overhang their cell; the margin keeps them inside the bounds.
    const int margin = fm.height();
    const QRect bounds = cell.united(fm.boundingRect(text).translated(baseline))
                             .adjusted(-margin, -margin, margin, margin);
    const QColor back = m_brush;
    paint(bounds, [&](QPainter &p, QPoint origin) {
        p.fillRect(cell.translated(-origin), back);
        p.setFont(m_font);
        p.setPen(colour);
        p.drawText(baseline - origin, text);
    });
}
