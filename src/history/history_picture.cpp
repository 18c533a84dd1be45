#include "history/history_picture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LegendSwatch = 12;
constexpr int LegendGap = 16;

// Seconds between time labels: the first of these that leaves room for a label.
double timeStep(double secondsPerPixel, int labelWidth)
{
    static constexpr double steps[] = {1,   2,   5,   10,   15,   30,   60,    120,
                                       300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    for (double s : steps)
        if (s / secondsPerPixel >= labelWidth)
            return s;
    return 43200;
}

// The range's low end on the plot's last row, its high end on the first:
// a value at either end is drawn, not cut off.
double yAt(double volts, VoltRange range, const QRect &plot)
{
    const double share = (clampedVolts(volts) - range.low) / (range.high - range.low);
    return plot.top() + (plot.height() - 1) * (1.0 - share);
}

// Fills the spans straight into the picture, clipped to `clip`: a whole
// day's traces can be millions of pixels, which a painter sets one by one
// at several times the cost.
void fillSpans(QImage &picture, const std::vector<ColumnSpan> &spans, QRgb colour, QRect clip)
{
    clip &= picture.rect();
    uchar *const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (const ColumnSpan &s : spans) {
        if (s.x < clip.left() || s.x > clip.right())
            continue;
        const int top = std::max(s.top, clip.top()), bottom = std::min(s.bottom, clip.bottom());
        uchar *row = bits + top * stride + s.x * qsizetype(sizeof(QRgb));
        for (int y = top; y <= bottom; ++y, row += stride)
            *reinterpret_cast<QRgb *>(row) = colour;
    }
}

} // namespace

std::array<QRect, ChannelCount> legendEntries(const HistoryLayout &layout, const QFont &font)
{
    const QFontMetrics metrics(font);
    std::array<QRect, ChannelCount> entries;
    int x =
        layout.plot.left() + metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + LegendGap;
    for (int k = 0; k < ChannelCount; ++k) {
        const int width =
            LegendSwatch + 4 + metrics.horizontalAdvance(QStringLiteral("Канал %1").arg(k + 1));
        entries[size_t(k)] = QRect(x, layout.legend.top(), width, layout.legend.height());
        x += width + LegendGap;
    }
    return entries;
}

QString voltAxisLabel(double volts, double step, const QLocale &locale)
{
    QLocale numbers = locale;
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    if (std::abs(volts) < step / 1e6)
        volts = 0; // not -1,38778e-17 after the steps added up
    if (std::abs(volts) >= 1e7)
        return numbers.toString(volts, 'g', 3);
    const int decimals = std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 9);
    return numbers.toString(volts, 'f', decimals);
}

void drawHistory(QImage &picture, const DaySeries &series, const HistoryView &view,
                 const HistoryStyle &style, const QLocale &locale)
{
    Q_ASSERT(picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32);
    const QSize size = picture.size();
    const TimeSpan span = view.span;
    const VoltRange volts = view.volts.high > view.volts.low ? view.volts : series.range;
    const HistoryLayout layout(size);
    const QRect plot = layout.plot;
    const QFontMetrics metrics(style.font);

    QPainter p(&picture);
    p.fillRect(QRect(QPoint(0, 0), size), style.background);
    p.setFont(style.font);

    // The legend: the day, then each channel's colour and number; a hidden
    // channel's entry is dimmed and struck out.
    const QColor ink = style.grid.lightness() < 60 ? QColor(Qt::gray) : style.grid;
    p.setPen(ink);
    if (view.date.isValid())
        p.drawText(QRect(plot.left(), layout.legend.top(), plot.width(), layout.legend.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   view.date.toString(QStringLiteral("dd.MM.yyyy")));
    const auto entries = legendEntries(layout, style.font);
    for (int k = 0; k < ChannelCount; ++k) {
        const QRect entry = entries[size_t(k)];
        const bool shown = view.shown[size_t(k)];
        QColor colour = style.channels[size_t(k)];
        if (!shown)
            colour.setAlpha(90);
        const QRect swatch(entry.left(), entry.center().y() - LegendSwatch / 2 + 1, LegendSwatch,
                           LegendSwatch);
        p.fillRect(swatch, colour);
        QRect text = entry.adjusted(LegendSwatch + 4, 0, 0, 0);
        p.setPen(shown ? ink : ink.darker(200));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Канал %1").arg(k + 1));
        if (!shown)
            p.drawLine(entry.left(), entry.center().y() + 1, entry.right(), entry.center().y() + 1);
    }

    // Volts: a grid line with its label every round step.
    const double voltStep = roundStep((volts.high - volts.low) / std::max(plot.height() / 40, 1));
    p.setPen(style.grid);
    for (double v = std::ceil(volts.low / voltStep) * voltStep; v <= volts.high + voltStep / 1e6;
         v += voltStep) {
        const int y = int(std::lround(yAt(v, volts, plot)));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 6, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, voltAxisLabel(v, voltStep, locale));
    }

    // Time of day: a grid line with its label every round step.
    const double secondsPerPixel = span.length() / plot.width();
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    const double step = timeStep(secondsPerPixel, labelWidth);
    const QString format = step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (double t = std::ceil(span.from / step) * step; t <= span.to; t += step) {
        const int x = int(std::lround(layout.xAt(t, span)));
        p.drawLine(x, plot.top(), x, plot.bottom());
        const QString label = t >= TimeSpan::DaySeconds
                                  ? QStringLiteral("24:00")
                                  : QTime::fromMSecsSinceStartOfDay(int(t * 1000)).toString(format);
        const int w = metrics.horizontalAdvance(label);
        if (x - w / 2 < 0 || x + w - w / 2 > size.width())
            continue; // a label cut by the picture's edge reads wrong
        p.drawText(QRect(x - w / 2, layout.timeLabels.top() + 2, w, metrics.height()),
                   Qt::AlignCenter, label);
    }
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // The outputs: a dim strip, lit where the output was on.
    // Where each pixel column's lines lie, for the outputs and the traces.
    const ColumnBounds bounds = columnBoundaries(series, span, plot.width());
    const auto stretches = outputStretches(series, span, layout, bounds);
    for (int j = 0; j < OutputCount; ++j) {
        const QRect strip = layout.outputStrips[size_t(j)];
        p.fillRect(strip, style.grid.darker(250));
        for (const auto &[x0, x1] : stretches[size_t(j)])
            p.fillRect(QRectF(x0, strip.top(), std::max(x1 - x0, 1.0), strip.height()),
                       style.outputOn);
        p.drawText(QRect(0, strip.top() - 3, layout.outputNames.width(), strip.height() + 6),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Вых. %1").arg(j + 1));
    }
    p.end();

    // The traces, channel 1 on top. A painter ends before the spans go
    // straight into the picture, and begins again for the lines.
    const auto traces = traceSegments(series, span, volts, layout, bounds);
    for (int k = ChannelCount - 1; k >= 0; --k) {
        if (!view.shown[size_t(k)])
            continue;
        const TraceSegments &trace = traces[size_t(k)];
        const QColor colour = style.channels[size_t(k)];
        fillSpans(picture, trace.spans, colour.rgb(), plot);
        if (trace.lines.empty() && trace.dots.empty())
            continue;
        p.begin(&picture);
        p.setClipRect(plot);
        p.setPen(QPen(colour, 1));
        p.drawLines(trace.lines.data(), int(trace.lines.size()));
        p.drawPoints(trace.dots.data(), int(trace.dots.size()));
        p.end();
    }
}
