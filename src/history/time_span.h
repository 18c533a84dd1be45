#pragma once

#include "daylog/day_file_reader.h"

// A stretch of one day's clock, in seconds from midnight: what the history
// chart shows from its left edge to its right.
struct TimeSpan {
    static constexpr double DaySeconds = 24 * 60 * 60;
    // Zooming in stops here: ten lines of the log across the chart.
    static constexpr double Shortest = 10;

    double from = 0;
    double to = DaySeconds;

    double length() const { return to - from; }
    bool operator==(const TimeSpan &) const = default;

    static TimeSpan wholeDay() { return {}; }
    // The span between two moments in either order, at least Shortest long
    // and inside the day.
    static TimeSpan between(double a, double b);

    // Zoomed by `factor` (below 1 zooms in) so that `anchor` stays where it is
    // on the chart; never longer than the day nor shorter than Shortest.
    TimeSpan zoomedAround(double anchor, double factor) const;
    // Moved later by `seconds` (earlier when negative), stopping at the day's ends.
    TimeSpan moved(double seconds) const;
};

// A point's time as seconds from midnight.
double secondsOfDay(const DayPoint &point);

// The index of the record's point nearest to `seconds`; -1 when it has none.
qsizetype nearestPoint(const DayRecord &record, double seconds);
// The points [first, last) whose times lie inside the span.
std::pair<qsizetype, qsizetype> pointsInside(const DayRecord &record, TimeSpan span);
