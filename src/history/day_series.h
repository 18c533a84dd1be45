#pragma once

#include "core/channel_count.h"
#include "history/time_span.h"

#include <QLineF>
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

// A day's points reduced to what the history picture shows of them: the
// volts its height stands for, where its parts lie, each channel's trace and
// each output's on stretches in picture pixels. No drawing here:
// history_picture.h paints what this works out.

// The volts the chart's height stands for.
struct VoltRange {
    double low = 0;
    double high = 10;
    bool operator==(const VoltRange &) const = default;
};

// Values beyond this are drawn at it: a damaged file can hold anything.
constexpr double LargestVolts = 1e9;

inline double clampedVolts(double v)
{
    return std::clamp(v, -LargestVolts, LargestVolts);
}

// 1, 2 or 5 times a power of ten, the smallest at least `rough`: the steps
// of the ranges' round ends and of the volts grid.
double roundStep(double rough);

// A range with round ends that holds every value of the record and 0; 0..10
// for a record without points: the full scale, worked out once per file.
VoltRange voltRangeOf(const DayRecord &record);

// Where the parts of a history picture of a given size lie.
struct HistoryLayout {
    QRect legend;                                // above the plot: the date, the channels
    QRect plot;                                  // the traces and the grid
    QRect timeLabels;                            // under the plot
    std::array<QRect, OutputCount> outputStrips; // under the time labels, output 1 first
    QRect outputNames;                           // left of the strips

    explicit HistoryLayout(QSize size);
    // The time of day at x (pixels across the picture), and back.
    double secondsAt(double x, TimeSpan span) const;
    double xAt(double seconds, TimeSpan span) const;
};

// A day's points laid out for drawing: times and each channel's values in
// arrays of their own, so that a pixel column's lowest and highest value is
// a tight loop. Made once per reading of the file.
struct DaySeries {
    std::vector<double> seconds; // from midnight, oldest first
    // Within ±1e9; single precision, which is finer than a pixel and halves
    // what a whole day's redraw reads.
    std::array<std::vector<float>, ChannelCount> volts;
    // Each channel's lowest and highest value in every block of BlockSize
    // lines, and from each line to its block's end (`toBlockEnd`) and from its
    // block's start (`fromBlockStart`): a column's extremes are its first
    // line's way to the end of its block, the whole blocks after it, and the
    // last block's way to its last line: a few reads however many lines the
    // column holds.
    static constexpr qsizetype BlockSize = 8;
    using Extremes = std::pair<float, float>;
    std::array<std::vector<Extremes>, ChannelCount> blocks, toBlockEnd, fromBlockStart;
    // The lowest and highest value of channel k's lines [from, to), from < to.
    std::pair<float, float> lowestAndHighest(int k, qsizetype from, qsizetype to) const;
    std::vector<quint8> outputs; // bit j: output j + 1 on
    // Whether a line continues the one before it: not the first of a run,
    // nor LongestJoinedGap or more after it.
    std::vector<bool> joined;
    VoltRange range; // the full scale: voltRangeOf the record

    DaySeries() = default;
    explicit DaySeries(const DayRecord &record);
    qsizetype size() const { return qsizetype(seconds.size()); }
};

// Lines of the log further apart than this are not joined.
constexpr double LongestJoinedGap = 10;

// A pixel column's stretch of a trace, rows top to bottom inclusive.
struct ColumnSpan {
    int x, top, bottom;
};

// One channel's trace in picture pixels, at most two pieces per pixel column
// however many lines of the log fall in it: where a column holds more than
// one line, or its first line joins one in the column to its left, a span
// from the lowest to the highest value (the join included); a line to the
// column's first line from the line before it where the two join and lie
// further apart. A break between runs of the log, or a silence of
// LongestJoinedGap, is never joined. Lines that join nothing on either side
// are dots.
struct TraceSegments {
    std::vector<ColumnSpan> spans;
    std::vector<QLineF> lines;
    std::vector<QPointF> dots;
};
std::array<TraceSegments, ChannelCount> traceSegments(const DaySeries &series, TimeSpan span,
                                                      VoltRange volts, const HistoryLayout &layout);

// Where each pixel column's lines begin: bounds[c] is the first line at or
// after column c's left edge, for c = 0..width. Rising even where the file's
// times do not. Worked out once, they serve the traces and the outputs alike.
using ColumnBounds = std::vector<qsizetype>;
ColumnBounds columnBoundaries(const DaySeries &series, TimeSpan span, int width);
std::array<TraceSegments, ChannelCount> traceSegments(const DaySeries &series, TimeSpan span,
                                                      VoltRange volts, const HistoryLayout &layout,
                                                      const ColumnBounds &bounds);

// A range with round ends that holds the shown channels' values of the lines
// inside the span, so that the scale follows what is on show; the full scale
// when the span holds no line or no channel is shown.
VoltRange voltRangeIn(const DaySeries &series, TimeSpan span,
                      const std::array<bool, ChannelCount> &shown);

// Each output's on stretches across the strip, in picture x, whole pixel
// columns: a line's state holds until the next line of its run, or for one
// second after the last.
using OnStretches = std::vector<std::pair<double, double>>;
std::array<OnStretches, OutputCount> outputStretches(const DaySeries &series, TimeSpan span,
                                                     const HistoryLayout &layout);
std::array<OnStretches, OutputCount> outputStretches(const DaySeries &series, TimeSpan span,
                                                     const HistoryLayout &layout,
                                                     const ColumnBounds &bounds);
