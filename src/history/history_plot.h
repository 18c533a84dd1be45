#pragma once

#include "core/measurement_state.h"
#include "history/time_span.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <array>
#include <vector>

class QPainter;

// The volts the chart's height stands for.
struct VoltRange {
    double low = 0;
    double high = 10;
    bool operator==(const VoltRange &) const = default;
};

// A range with round ends that holds every value of the record and 0; 0..10
// for a record without points. Worked out once per file so that zooming
// keeps the scale.
VoltRange voltRangeOf(const DayRecord &record);

// Where the parts of a history picture of a given size lie.
struct HistoryLayout {
    QRect plot;                                  // the traces and the grid
    QRect timeLabels;                            // under the plot
    std::array<QRect, OutputCount> outputStrips; // under the time labels, output 1 first
    QRect outputNames;                           // left of the strips

    explicit HistoryLayout(QSize size);
    // The time of day at x (pixels across the picture), and back.
    double secondsAt(double x, TimeSpan span) const;
    double xAt(double seconds, TimeSpan span) const;
};

// The colours the picture is drawn in: the main chart's.
struct HistoryStyle {
    QColor background = Qt::black;
    QColor grid = Qt::darkGreen;
    std::array<QColor, ChannelCount> channels{Qt::yellow, Qt::green, Qt::cyan, Qt::magenta,
                                              Qt::white};
    QColor outputOn = QColor(0x2E, 0x7D, 0x32);
    QFont font;
};

// One channel's trace reduced to what a pixel column can show: in each
// column the first, lowest, highest and last value, in the order they came,
// as points in picture pixels. A break between two runs of the log, or a
// silence longer than LongestJoinedGap, ends a line; the next one starts
// after it. The point just outside each edge of the span is kept, so lines
// run to the edges.
struct TraceLines {
    std::vector<QPointF> points;
    std::vector<qsizetype> lineStarts; // indexes into points; the first is 0
};

// Lines of the log further apart than this are not joined.
constexpr double LongestJoinedGap = 10;

std::array<TraceLines, ChannelCount> traceLines(const DayRecord &record, TimeSpan span,
                                                VoltRange volts, const HistoryLayout &layout);

// Each output's on stretches across the strip, in picture x: a line's state
// holds until the next line of its run, or for one second after the last.
using OnStretches = std::vector<std::pair<double, double>>;
std::array<OnStretches, OutputCount> outputStretches(const DayRecord &record, TimeSpan span,
                                                     const HistoryLayout &layout);

// Draws the whole picture: background, grid with volts and time labels,
// the traces, the output strips with their names.
void drawHistory(QPainter &painter, QSize size, const DayRecord &record, TimeSpan span,
                 VoltRange volts, const HistoryStyle &style);
