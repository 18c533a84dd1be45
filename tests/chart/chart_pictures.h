#pragma once

#include "chart/chart_font.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

// Pictures the chart tests expect or compare.
namespace chartpictures {

const QColor Back(0xC0, 0xC0, 0xC0);
const QColor Grid(0x00, 0x00, 0x80);

// A label as the chart should show it: dark text on a cell of the background,
// its top-left corner at the label's position.
inline QImage label(const QString &text, const QColor &ink = Grid, const QColor &back = Back)
{
    const QFont font = chartFont();
    const QFontMetrics fm(font);
    QImage image(fm.horizontalAdvance(text), fm.height(), QImage::Format_RGB32);
    image.fill(back);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(0, fm.ascent(), text);
    return image;
}

// Where two pictures of one size first differ, or an empty text.
inline QString firstDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 against %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16)
                    .arg(b.pixel(x, y), 8, 16);
    return {};
}

} // namespace chartpictures
