#pragma once

#include "chart/chart_font.h"
#include "chart/chart_surface.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>

// The chart as a single bitmap scrolled by copying: every scroll moves the
// whole scrolling area left, pixel by pixel, once per step. It is the model
// the ring canvas must match and the cost the tick benchmark compares with.
class CopyScrollChart final : public ChartSurface
{
public:
    CopyScrollChart(QSize size, const QColor &fill, const QFont &font = chartFont())
        : ChartSurface(font), m_image(size, QImage::Format_RGB32)
    {
        clear(fill);
    }

    QSize size() const override { return m_image.size(); }
    const QImage &image() const { return m_image; }

    void clear(const QColor &brush) override
    {
        setBrush(brush);
        m_image.fill(brush);
    }

    // Copies [1, right) × [0, bottom) to x - step, once per time; what falls
    // left of x = 0 or comes from outside the bitmap is not there to copy.
    void scrollLeft(int right, int bottom, int step, int times) override
    {
        if (step <= 0)
            return;
        const int end = std::min(right, m_image.width());
        const int rows = std::min(bottom, m_image.height());
        const int from = std::max(1, step);
        for (int n = 0; n < times; ++n) {
            for (int y = 0; y < rows && end > from; ++y) {
                auto *line = reinterpret_cast<quint32 *>(m_image.scanLine(y));
                std::memmove(line + from - step, line + from, size_t(end - from) * sizeof(quint32));
            }
        }
    }

protected:
    void paint(const QRect &, const Drawing &draw) override
    {
        QPainter p(&m_image);
        draw(p, QPoint(0, 0));
    }

private:
    QImage m_image;
};
