/*
 * Reduces a day's record to what a chart of a given pixel size can show. DaySeries copies the
 * record once into flat arrays and tables of extremes; columnBoundaries() then finds which lines
 * fall in each pixel column. Over those columns traceSegments() looks up the extremes, while
 * outputStretches() ORs the output bits and carries the last state onwards. Boundaries must come
 * from the same series, span and plot width as the call they are passed to. Volt ranges get their
 * round ends by way of roundStep().
 */
#include "history/day_series.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int LeftMargin = 58; // volts labels, output names
constexpr int RightMargin = 14;
constexpr int LegendHeight = 22;
constexpr int TimeLabelHeight = 20;
constexpr int StripHeight = 10;
constexpr int StripGap = 3;
constexpr int BottomMargin = 6;

// A range with round ends around low..high; one volt wide at least where
// they meet.
VoltRange roundedRange(double low, double high)
{
    // A flat range would give a step of 0 and a division by it below; 5 V alone becomes 4.5..5.5.
    if (high - low < 1e-6) {
        low -= 0.5;
        high += 0.5;
    }
    // A tenth of the range, rounded up to a round step; then both ends move outwards to a step:
    // -0.3..12.4 has step 2 and becomes -2..14.
    const double step = roundStep((high - low) / 10);
    // An end on a step stays there: 1.5 / 0.1 is a hair above 15.
    return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step};
}

// Rows far beyond the plot stand at this distance from it: a value a
// billion times the span shown must not overflow a pixel's int.
constexpr double FarthestRows = 100000;

// The lowest and highest of p[0, n), n > 0.
std::pair<float, float> lowestAndHighestOf(const float *p, qsizetype n)
{
    float lo = p[0], hi = p[0];
    for (qsizetype i = 1; i < n; ++i) {
        lo = std::min(lo, p[i]);
        hi = std::max(hi, p[i]);
    }
    return {lo, hi};
}

// The outputs on in any of n lines' output bits, eight lines at a time.
quint8 anyOn(const quint8 *bits, qsizetype n)
{
    quint64 eight = 0;
    // Byte order within a word does not matter, as all eight are ORed into one at the end. No
    // lines give 0, which outputStretches() relies on for empty columns.
    for (; n >= 8; n -= 8, bits += 8) {
        quint64 word;
        std::memcpy(&word, bits, sizeof word);
        eight |= word;
    }
    quint8 on = 0;
    for (; n > 0; --n)
        on |= *bits++;
    for (int shift = 0; shift < 64; shift += 8)
        on |= quint8(eight >> shift);
    return on;
}

} // namespace

double roundStep(double rough)
{
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= rough)
            return m * power;
    return 10 * power;
}

VoltRange voltRangeOf(const DayRecord &record)
{
    if (record.points.empty())
        return {};
    double low = 0, high = 0;
    for (const DayPoint &p : record.points)
        for (double v : p.volts) {
            low = std::min(low, clampedVolts(v));
            high = std::max(high, clampedVolts(v));
        }
    // With all values at 0 the scale is 0..1, keeping 0 at the bottom; roundedRange() alone would
    // centre it.
    if (high - low < 1e-6)
        high = low + 1;
    return roundedRange(low, high);
}

HistoryLayout::HistoryLayout(QSize size)
{
    // At least one pixel, however small the picture, since secondsAt() and columnBoundaries()
    // divide by the width. 800 pixels leave 800 - 58 - 14 = 728.
    const int width = std::max(size.width() - LeftMargin - RightMargin, 1);
    const int strips = OutputCount * (StripHeight + StripGap);
    const int plotHeight =
        std::max(size.height() - LegendHeight - TimeLabelHeight - strips - BottomMargin, 1);
    legend = QRect(0, 0, std::max(size.width(), 1), LegendHeight);
    plot = QRect(LeftMargin, LegendHeight, width, plotHeight);
    timeLabels = QRect(LeftMargin, plot.bottom() + 1, width, TimeLabelHeight);
    int top = timeLabels.bottom() + 1 + StripGap;
    for (QRect &strip : outputStrips) {
        strip = QRect(LeftMargin, top, width, StripHeight);
        top += StripHeight + StripGap;
    }
    outputNames = QRect(0, outputStrips.front().top(), LeftMargin - 4,
                        outputStrips.back().bottom() - outputStrips.front().top() + 1);
}

// Inverse of xAt(). With the plot at 58 and 728 wide, x = 422 is half way through the span; an x
// outside the plot gives a time outside the span.
double HistoryLayout::secondsAt(double x, TimeSpan span) const
{
    return span.from + (x - plot.left()) * span.length() / plot.width();
}

double HistoryLayout::xAt(double seconds, TimeSpan span) const
{
    return plot.left() + (seconds - span.from) * plot.width() / span.length();
}

DaySeries::DaySeries(const DayRecord &record) : range(voltRangeOf(record))
{
    const size_t n = record.points.size();
    seconds.reserve(n);
    for (auto &channel : volts)
        channel.reserve(n);
    outputs.reserve(n);
    joined.reserve(n);
    auto runStart = record.runStarts.begin();
    for (size_t i = 0; i < n; ++i) {
        const DayPoint &p = record.points[i];
        seconds.push_back(secondsOfDay(p));
        for (int k = 0; k < ChannelCount; ++k)
            volts[size_t(k)].push_back(float(clampedVolts(p.volts[size_t(k)])));
        quint8 bits = 0;
        for (int j = 0; j < OutputCount; ++j)
            bits |= quint8(p.outputs[size_t(j)] ? 1 << j : 0);
        outputs.push_back(bits);
        // Walks along with i, so runStarts has to be ascending; repeated entries are passed over.
        while (runStart != record.runStarts.end() && *runStart < qsizetype(i))
            ++runStart;
        const bool startsRun = runStart != record.runStarts.end() && *runStart == qsizetype(i);
        joined.push_back(i > 0 && !startsRun && seconds[i] - seconds[i - 1] < LongestJoinedGap);
    }
    for (int k = 0; k < ChannelCount; ++k) {
        const std::vector<float> &v = volts[size_t(k)];
        auto &b = blocks[size_t(k)];
        auto &toEnd = toBlockEnd[size_t(k)];
        auto &fromStart = fromBlockStart[size_t(k)];
        b.reserve(v.size() / BlockSize + 1);
        toEnd.resize(v.size());
        fromStart.resize(v.size());
        // 20 values make blocks of 8, 8 and 4. The forward pass fills the extremes since the
        // block's start; the backward pass, begun afresh from the last value, fills those up to
        // its end and finishes with the extremes of the whole block in e.
        for (size_t start = 0; start < v.size(); start += BlockSize) {
            const size_t end = std::min(start + size_t(BlockSize), v.size());
            Extremes e{v[start], v[start]};
            for (size_t i = start; i < end; ++i)
                fromStart[i] = e = {std::min(e.first, v[i]), std::max(e.second, v[i])};
            e = {v[end - 1], v[end - 1]};
            for (size_t i = end; i-- > start;)
                toEnd[i] = e = {std::min(e.first, v[i]), std::max(e.second, v[i])};
            b.push_back(e);
        }
    }
}

std::pair<float, float> DaySeries::lowestAndHighest(int k, qsizetype from, qsizetype to) const
{
    const qsizetype firstBlock = from / BlockSize, lastBlock = (to - 1) / BlockSize;
    // Inside one block the tables would take in neighbours outside [from, to), so its few values
    // are compared directly.
    if (firstBlock == lastBlock)
        return lowestAndHighestOf(volts[size_t(k)].data() + from, to - from);
    // For [5, 30) the head covers 5..7, blocks 1 and 2 cover 8..23, and the tail covers 24..29.
    const Extremes head = toBlockEnd[size_t(k)][size_t(from)];
    const Extremes tail = fromBlockStart[size_t(k)][size_t(to - 1)];
    float lo = std::min(head.first, tail.first), hi = std::max(head.second, tail.second);
    const auto &b = blocks[size_t(k)];
    for (qsizetype i = firstBlock + 1; i < lastBlock; ++i) {
        lo = std::min(lo, b[size_t(i)].first);
        hi = std::max(hi, b[size_t(i)].second);
    }
    return {lo, hi};
}

// For times 10, 30, 35, 90, a span of 0..100 and 4 columns, the edges 0, 25, 50, 75, 100 give 0,
// 1, 3, 3, 4: column c holds lines [bounds[c], bounds[c + 1]), and column 2 is empty. Each search
// starts at the last result, so the boundaries cannot fall.
ColumnBounds columnBoundaries(const DaySeries &series, TimeSpan span, int width)
{
    std::vector<qsizetype> boundaries(size_t(width) + 1);
    const auto begin = series.seconds.begin(), end = series.seconds.end();
    auto at = begin;
    for (int c = 0; c <= width; ++c) {
        const double edge = span.from + c * span.length() / width;
        // The next boundary is near the last one: gallop, then bisect.
        qsizetype reach = 1;
        // Stops at a line at or after the edge, or with all remaining lines in reach, so
        // lower_bound() is sure to have the answer in its stretch.
        while (reach < end - at && at[reach - 1] < edge)
            reach *= 2;
        at = std::lower_bound(at, at + std::min(reach, qsizetype(end - at)), edge);
        boundaries[size_t(c)] = at - begin;
    }
    return boundaries;
}

std::array<TraceSegments, ChannelCount> traceSegments(const DaySeries &series, TimeSpan span,
                                                      VoltRange volts, const HistoryLayout &layout,
                                                      const ColumnBounds &bounds)
{
    std::array<TraceSegments, ChannelCount> out;
    const int width = layout.plot.width();
    const qsizetype n = series.size();
    const double left = layout.plot.left();
    const double xScale = width / span.length();
    // height - 1 puts volts.high on the top row and volts.low on the bottom one: for 0..10 V and
    // 101 rows from row 22, 2.5 V lies at 22 + 7.5 * 10 = 97. The range must not be empty.
    const double yScale = (layout.plot.height() - 1) / (volts.high - volts.low);
    const double top = layout.plot.top();
    const double highestRow = top - FarthestRows;
    const double lowestRow = layout.plot.bottom() + FarthestRows;
    const auto xOf = [&](qsizetype i) {
        return left + (series.seconds[size_t(i)] - span.from) * xScale;
    };
    const auto yOf = [&](double v) {
        return std::clamp(top + (volts.high - v) * yScale, highestRow, lowestRow);
    };
    const auto joinedAt = [&](qsizetype i) { return i > 0 && i < n && series.joined[size_t(i)]; };

    for (TraceSegments &trace : out)
        trace.spans.reserve(size_t(width));
    // Column by column, the five channels together: where a column's lines
    // lie and how they join is the same for all of them.
    for (int c = 0; c < width; ++c) {
        const qsizetype from = bounds[size_t(c)], to = bounds[size_t(c) + 1];
        if (from == to)
            continue;
        const bool joined = joinedAt(from);
        // Where the line before ends in the column to the left, one span
        // from low to high takes in the join as well.
        const bool besideBefore = joined && c > 0 && bounds[size_t(c) - 1] < from;
        // A lone line needs no span unless it joins the neighbouring column. It is a dot only if
        // it joins nothing on either side; otherwise the piece drawn for the join reaches it.
        const bool span = to - from > 1 || besideBefore;
        const bool dot = !span && !joined && !joinedAt(from + 1);
        for (int k = 0; k < ChannelCount; ++k) {
            const std::vector<float> &v = series.volts[size_t(k)];
            TraceSegments &trace = out[size_t(k)];
            if (joined && !besideBefore)
                trace.lines.emplace_back(xOf(from - 1), yOf(v[size_t(from - 1)]), xOf(from),
                                         yOf(v[size_t(from)]));
            if (span) {
                // Taking in from - 1 closes the step between columns: after one ending at 2 V, a
                // column of 3..4 V spans 2..4.
                const auto [lowest, highest] =
                    series.lowestAndHighest(k, besideBefore ? from - 1 : from, to);
                // Whole pixels by truncation; the drawing clips what lies
                // beyond the plot.
                trace.spans.push_back({int(left) + c, int(yOf(highest)), int(yOf(lowest))});
            } else if (dot) {
                trace.dots.emplace_back(xOf(from), yOf(v[size_t(from)]));
            }
        }
    }
    // The lines that leave the span on the right.
    const qsizetype after = bounds.back();
    // With no lines in the span this is the one piece that crosses it, from the line before to the
    // line after.
    if (joinedAt(after))
        for (int k = 0; k < ChannelCount; ++k) {
            const std::vector<float> &v = series.volts[size_t(k)];
            out[size_t(k)].lines.emplace_back(xOf(after - 1), yOf(v[size_t(after - 1)]), xOf(after),
                                              yOf(v[size_t(after)]));
        }
    return out;
}

std::array<OnStretches, OutputCount> outputStretches(const DaySeries &series, TimeSpan span,
                                                     const HistoryLayout &layout,
                                                     const ColumnBounds &bounds)
{
    std::array<OnStretches, OutputCount> out;
    const int width = layout.plot.width();
    const qsizetype n = series.size();
    const double xScale = width / span.length();
    // Where a line's state stops holding, in columns from the plot's left edge.
    const auto holdsUntil = [&](qsizetype i) {
        const double end = i + 1 < n && series.joined[size_t(i + 1)]
                               ? series.seconds[size_t(i + 1)]
                               : series.seconds[size_t(i)] + 1;
        return (end - span.from) * xScale;
    };
    quint8 carried = 0;
    double carriedUntil = -1;
    if (bounds.front() > 0) {
        carried = series.outputs[size_t(bounds.front() - 1)];
        carriedUntil = holdsUntil(bounds.front() - 1);
    }
    std::array<int, OutputCount> litSince;
    litSince.fill(-1);
    // One step past the last column, with nothing lit, closes the stretches still open at the
    // right edge.
    for (int c = 0; c <= width; ++c) {
        quint8 lit = 0;
        if (c < width) {
            // A column counts as lit when its left edge lies before the end: a state held until
            // 7.3 lights column 7 but not 8.
            lit = c < carriedUntil ? carried : 0;
            const qsizetype from = bounds[size_t(c)], to = bounds[size_t(c) + 1];
            // One line with the output on lights the whole column, so a short pulse stays visible
            // however many lines share it.
            lit |= anyOn(series.outputs.data() + from, to - from);
            if (to > from) {
                carried = series.outputs[size_t(to - 1)];
                carriedUntil = holdsUntil(to - 1);
            }
        }
        for (int j = 0; j < OutputCount; ++j) {
            const bool on = lit & (1 << j);
            int &since = litSince[size_t(j)];
            if (on && since < 0) {
                since = c;
            } else if (!on && since >= 0) {
                // Half open: lit columns 3..6 with the plot at 58 give 61..65.
                out[size_t(j)].emplace_back(layout.plot.left() + since, layout.plot.left() + c);
                since = -1;
            }
        }
    }
    return out;
}

std::array<TraceSegments, ChannelCount> traceSegments(const DaySeries &series, TimeSpan span,
                                                      VoltRange volts, const HistoryLayout &layout)
{
    return traceSegments(series, span, volts, layout,
                         columnBoundaries(series, span, layout.plot.width()));
}

VoltRange voltRangeIn(const DaySeries &series, TimeSpan span,
                      const std::array<bool, ChannelCount> &shown)
{
    const auto first = std::lower_bound(series.seconds.begin(), series.seconds.end(), span.from);
    // Searching from first keeps last from falling before it; a line exactly at span.to counts.
    const auto last = std::upper_bound(first, series.seconds.end(), span.to);
    if (first == last)
        return series.range;
    const qsizetype from = first - series.seconds.begin(), to = last - series.seconds.begin();
    double low = 0, high = 0;
    bool any = false;
    for (int k = 0; k < ChannelCount; ++k) {
        if (!shown[size_t(k)])
            continue;
        const auto [lo, hi] = series.lowestAndHighest(k, from, to);
        // The first shown channel replaces the zeros, so 0 is not forced into this range as it is
        // in voltRangeOf(): values of 4.25..5.75 give 4.2..5.8.
        low = any ? std::min(low, double(lo)) : lo;
        high = any ? std::max(high, double(hi)) : hi;
        any = true;
    }
    return any ? roundedRange(low, high) : series.range;
}

std::array<OnStretches, OutputCount> outputStretches(const DaySeries &series, TimeSpan span,
                                                     const HistoryLayout &layout)
{
    return outputStretches(series, span, layout,
                           columnBoundaries(series, span, layout.plot.width()));
}
