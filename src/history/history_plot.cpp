/*
 * Turns a day's record into a painted chart: it finds a round volt range, divides the area into
 * plot, time labels and output strips, and reduces the points to what the pixels can show.
 * drawHistory builds a HistoryLayout and hands it to traceLines and outputStretches, so both map
 * time to x in the same way as the grid. Those two also share pointsToDraw and LineBreaks, so
 * traces and strips are cut at the same gaps. Nothing is kept between calls. The span must have a
 * length above zero and the volt range a high above its low, since both are divided by.
 */
#include "history/history_plot.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {

constexpr int LeftMargin = 58; // volts labels, output names
constexpr int RightMargin = 14;
constexpr int TopMargin = 10;
constexpr int TimeLabelHeight = 20;
constexpr int StripHeight = 10;
constexpr int StripGap = 3;
constexpr int BottomMargin = 6;
// Values beyond this are drawn at it: a damaged file can hold anything.
constexpr double LargestVolts = 1e9;

double clampedVolts(double v)
{
    return std::clamp(v, -LargestVolts, LargestVolts);
}

// 1, 2 or 5 times a power of ten, the smallest at least `rough`.
double roundStep(double rough)
{
    // Needs `rough` above zero for the logarithm. For 0.37 the power is 0.1; 0.1 and 0.2 are too
    // small, so the step is 0.5. For 7 the power is 1 and only the factor 10 is enough.
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough)
            return m * power;
    // Reached when no factor passes the test, as when rounding in log10 and pow leaves 10 * power
    // just under `rough`.
    return 10 * power;
}

// Seconds between time labels: the first of these that leaves room for a label.
double timeStep(double secondsPerPixel, int labelWidth)
{
    static constexpr double steps[] = {1,   2,   5,   10,   15,   30,   60,    120,
                                       300, 600, 900, 1800, 3600, 7200, 10800, 21600};
    // The steps rise, so the first that fits is the densest. At 120 seconds a pixel and labels 70
    // pixels wide, 8400 seconds are needed, which gives 10800.
    for (double s : steps)
        if (s / secondsPerPixel >= labelWidth)
            return s;
    return 43200;
}

double yAt(double volts, VoltRange range, const QRect &plot)
{
    // The share is 0 at the low end and 1 at the high end, and is turned over below because y
    // grows downwards. For 5 in a range of -10 to 10 it is 0.75, a quarter of the height below the
    // top.
    const double share = (clampedVolts(volts) - range.low) / (range.high - range.low);
    return plot.top() + plot.height() * (1.0 - share);
}

// Where a new line must start: a run's first point, or one long after the last.
class LineBreaks
{
public:
    // Skips the run starts before `from` by binary search, so runStarts must be in ascending
    // order. The record is held by reference and must neither go away nor change its runStarts
    // while this object is used.
    LineBreaks(const DayRecord &record, qsizetype from)
        : m_record(record),
          m_nextRun(std::lower_bound(record.runStarts.begin(), record.runStarts.end(), from))
    {
    }
    // Asked for rising indexes only.
    bool before(qsizetype i)
    {
        // The iterator only moves forward. An index lower than an earlier one could miss its run
        // start, so each walk over the points needs a LineBreaks of its own.
        while (m_nextRun != m_record.runStarts.end() && *m_nextRun < i)
            ++m_nextRun;
        if (m_nextRun != m_record.runStarts.end() && *m_nextRun == i)
            return true;
        // A gap of exactly LongestJoinedGap is still joined. The test of i comes first because
        // point 0 has none before it.
        return i > 0 && secondsOfDay(m_record.points[i]) - secondsOfDay(m_record.points[i - 1]) >
                            LongestJoinedGap;
    }

private:
    const DayRecord &m_record;
    std::vector<qsizetype>::const_iterator m_nextRun;
};

// The span's points with the one just outside each edge.
std::pair<qsizetype, qsizetype> pointsToDraw(const DayRecord &record, TimeSpan span)
{
    // The outside neighbours let a line run on to the plot's edge instead of stopping at the last
    // point inside. The callers treat the end as exclusive: {10, 20} becomes {9, 21}, so they
    // visit 9 to 20.
    auto [first, last] = pointsInside(record, span);
    return {std::max<qsizetype>(first - 1, 0),
            std::min<qsizetype>(last + 1, qsizetype(record.points.size()))};
}

} // namespace

VoltRange voltRangeOf(const DayRecord &record)
{
    if (record.points.empty())
        return {};
    // Starting both ends at 0 keeps zero inside the range, whatever the record holds.
    double low = 0, high = 0;
    for (const DayPoint &p : record.points)
        for (double v : p.volts) {
            low = std::min(low, clampedVolts(v));
            high = std::max(high, clampedVolts(v));
        }
    // Happens when all values are practically 0; roundStep and yAt need a range with some height.
    if (high - low < 1e-6)
        high = low + 1;
    // Rounds both ends outwards to a step of about a tenth of the range. For -0.3 to 4.6,
    // roundStep(0.49) is 0.5, and the range becomes -0.5 to 5.
    const double step = roundStep((high - low) / 10);
    return {std::floor(low / step) * step, std::ceil(high / step) * step};
}

HistoryLayout::HistoryLayout(QSize size)
{
    // A widget smaller than its margins still gets a plot of one pixel, so the divisions by its
    // width and height hold. A width of 800 leaves 800 - 58 - 14 = 728.
    const int width = std::max(size.width() - LeftMargin - RightMargin, 1);
    const int strips = OutputCount * (StripHeight + StripGap);
    const int plotHeight =
        std::max(size.height() - TopMargin - TimeLabelHeight - strips - BottomMargin, 1);
    plot = QRect(LeftMargin, TopMargin, width, plotHeight);
    // QRect::bottom() is the last row inside the rectangle, so the next area starts one below it.
    timeLabels = QRect(LeftMargin, plot.bottom() + 1, width, TimeLabelHeight);
    int top = timeLabels.bottom() + 1 + StripGap;
    for (QRect &strip : outputStrips) {
        strip = QRect(LeftMargin, top, width, StripHeight);
        top += StripHeight + StripGap;
    }
    outputNames = QRect(0, outputStrips.front().top(), LeftMargin - 4,
                        outputStrips.back().bottom() - outputStrips.front().top() + 1);
}

double HistoryLayout::secondsAt(double x, TimeSpan span) const
{
    // The inverse of xAt. Neither clamps: an x outside the plot gives a time outside the span.
    // With a span from 3600, 1800 seconds long, on 900 pixels, 300 pixels from the left is 4200.
    return span.from + (x - plot.left()) * span.length() / plot.width();
}

double HistoryLayout::xAt(double seconds, TimeSpan span) const
{
    return plot.left() + (seconds - span.from) * plot.width() / span.length();
}

// Keeps at most four points for each pixel column of an unbroken line, so a long record costs
// little to draw while a spike of a single point still shows. lineStarts holds indexes into
// points; each line runs up to the next start or to the end.
std::array<TraceLines, ChannelCount> traceLines(const DayRecord &record, TimeSpan span,
                                                VoltRange volts, const HistoryLayout &layout)
{
    std::array<TraceLines, ChannelCount> out;
    const auto [lo, hi] = pointsToDraw(record, span);
    if (lo >= hi)
        return out;
    const auto &points = record.points;

    // The column's first, lowest, highest and last point, by index.
    struct Column {
        // A negative `first` means that no column is open.
        qsizetype first = -1, low = -1, high = -1, last = -1;
    };
    for (int k = 0; k < ChannelCount; ++k) {
        TraceLines &lines = out[k];
        // Four points a column plus room for the neighbours outside. This is only a reservation:
        // line breaks within a column can add more.
        lines.points.reserve(size_t(std::min<qsizetype>(hi - lo, 4 * layout.plot.width() + 8)));
        const auto vertex = [&](qsizetype i) {
            return QPointF(layout.xAt(secondsOfDay(points[i]), span),
                           yAt(points[i].volts[k], volts, layout.plot));
        };
        Column column;
        double columnX = 0;
        const auto flush = [&] {
            if (column.first < 0)
                return;
            // Indexes rise with time, and low and high lie between first and last, so this order
            // is by time. Equal indexes end up side by side, so comparing with the previous one
            // drops them: first 5, low 9, high 7, last 9 gives 5, 7, 9.
            qsizetype order[4] = {column.first, std::min(column.low, column.high),
                                  std::max(column.low, column.high), column.last};
            qsizetype previous = -1;
            for (qsizetype i : order)
                if (i != previous) {
                    lines.points.push_back(vertex(i));
                    previous = i;
                }
            column = {};
        };
        LineBreaks breaks(record, lo);
        for (qsizetype i = lo; i < hi; ++i) {
            const double x = std::floor(layout.xAt(secondsOfDay(points[i]), span));
            const bool newLine = i > lo && breaks.before(i);
            if (newLine || column.first < 0 || x != columnX) {
                // The finished column must be written out before the size of points is taken as
                // the new line's start, or its points would fall into the wrong line.
                flush();
                if (newLine || lines.points.empty())
                    lines.lineStarts.push_back(qsizetype(lines.points.size()));
                column.first = column.low = column.high = i;
                columnX = x;
            }
            const double v = points[i].volts[k];
            // Strict comparisons keep the earliest of equal values, so a flat column comes down to
            // its first and last point.
            if (v < points[column.low].volts[k])
                column.low = i;
            if (v > points[column.high].volts[k])
                column.high = i;
            column.last = i;
        }
        // The loop writes a column only when the next one begins, so the last is still open here.
        flush();
    }
    return out;
}

std::array<OnStretches, OutputCount> outputStretches(const DayRecord &record, TimeSpan span,
                                                     const HistoryLayout &layout)
{
    std::array<OnStretches, OutputCount> out;
    const auto [lo, hi] = pointsToDraw(record, span);
    const auto &points = record.points;
    const double left = layout.plot.left(), right = layout.plot.left() + layout.plot.width();
    LineBreaks breaks(record, lo);
    for (qsizetype i = lo; i < hi; ++i) {
        const double start = secondsOfDay(points[i]);
        // A point's outputs hold until the next point. Before a break or at the record's end there
        // is nothing to hold until, so the point counts for one second.
        const bool joined = i + 1 < qsizetype(points.size()) && !breaks.before(i + 1);
        const double end = joined ? secondsOfDay(points[i + 1]) : start + 1;
        const double x0 = std::max(layout.xAt(start, span), left);
        const double x1 = std::min(layout.xAt(end, span), right);
        // Nothing is left after clipping to the plot, or the next point has the same time.
        if (x1 <= x0)
            continue;
        for (int j = 0; j < OutputCount; ++j) {
            if (!points[i].outputs[j])
                continue;
            OnStretches &on = out[j];
            // Stretches that touch, or lie at most half a pixel apart, become one: after an end at
            // 100.0, a start at 100.3 extends it, while 100.8 begins another.
            if (!on.empty() && x0 <= on.back().second + 0.5)
                on.back().second = std::max(on.back().second, x1);
            else
                on.emplace_back(x0, x1);
        }
    }
    return out;
}

void drawHistory(QPainter &p, QSize size, const DayRecord &record, TimeSpan span, VoltRange volts,
                 const HistoryStyle &style)
{
    const HistoryLayout layout(size);
    const QRect plot = layout.plot;
    // The outer save gives the caller's painter its pen and font back; the inner one below
    // confines the clip to the traces, so the strips and their names are not cut off.
    p.save();
    p.fillRect(QRect(QPoint(0, 0), size), style.background);
    p.setFont(style.font);
    const QFontMetrics metrics(style.font);

    // Volts: a grid line with its label every round step.
    const double voltStep = roundStep((volts.high - volts.low) / std::max(plot.height() / 40, 1));
    p.setPen(style.grid);
    // Starts at the first multiple of the step inside the range: 1.5 for a low of 1.2 and a step
    // of 0.5. The small allowance keeps the top line when the added steps overshoot it by a
    // rounding error.
    for (double v = std::ceil(volts.low / voltStep) * voltStep; v <= volts.high + voltStep / 1e6;
         v += voltStep) {
        const int y = int(std::lround(yAt(v, volts, plot)));
        p.drawLine(plot.left(), y, plot.right(), y);
        // Added steps may miss zero by a tiny amount, which would otherwise be printed as a long
        // exponent.
        const QString label = QString::number(std::abs(v) < voltStep / 1e6 ? 0.0 : v, 'g', 6);
        p.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 6, metrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }

    // Time of day: a grid line with its label every round step.
    const double secondsPerPixel = span.length() / plot.width();
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 16;
    const double step = timeStep(secondsPerPixel, labelWidth);
    const QString format = step < 60 ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm");
    for (double t = std::ceil(span.from / step) * step; t <= span.to; t += step) {
        const int x = int(std::lround(layout.xAt(t, span)));
        p.drawLine(x, plot.top(), x, plot.bottom());
        // QTime has no time for the full 24 hours and would give an empty label.
        const QString label = t >= TimeSpan::DaySeconds
                                  ? QStringLiteral("24:00")
                                  : QTime::fromMSecsSinceStartOfDay(int(t * 1000)).toString(format);
        const int w = metrics.horizontalAdvance(label);
        p.drawText(QRect(x - w / 2, layout.timeLabels.top() + 2, w, metrics.height()),
                   Qt::AlignCenter, label);
    }
    p.drawRect(plot.adjusted(0, 0, -1, -1));

    // The traces, channel 1 on top.
    p.save();
    // The neighbours outside the span and values outside the volt range give coordinates beyond
    // the plot; the clip keeps them off the margins.
    p.setClipRect(plot);
    const auto lines = traceLines(record, span, volts, layout);
    for (int k = ChannelCount - 1; k >= 0; --k) {
        p.setPen(QPen(style.channels[k], 1));
        const TraceLines &trace = lines[k];
        for (size_t n = 0; n < trace.lineStarts.size(); ++n) {
            const qsizetype from = trace.lineStarts[n];
            const qsizetype to = n + 1 < trace.lineStarts.size() ? trace.lineStarts[n + 1]
                                                                 : qsizetype(trace.points.size());
            // A polyline of one point draws nothing, so a lone reading between two breaks is drawn
            // as a dot.
            if (to - from == 1)
                p.drawPoint(trace.points[size_t(from)]);
            else
                p.drawPolyline(trace.points.data() + from, int(to - from));
        }
    }
    p.restore();

    // The outputs: a dim strip, lit where the output was on.
    const auto stretches = outputStretches(record, span, layout);
    for (int j = 0; j < OutputCount; ++j) {
        const QRect strip = layout.outputStrips[j];
        p.fillRect(strip, style.grid.darker(250));
        // A stretch is drawn at least one pixel wide, so a short switching-on stays visible on a
        // long span.
        for (const auto &[x0, x1] : stretches[j])
            p.fillRect(QRectF(x0, strip.top(), std::max(x1 - x0, 1.0), strip.height()),
                       style.outputOn);
        p.setPen(style.grid);
        p.drawText(QRect(0, strip.top() - 3, layout.outputNames.width(), strip.height() + 6),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Вых. %1").arg(j + 1));
    }
    p.restore();
}
