/*
 * Works out which stretch of the day a chart shows and which points belong to it. The changed
 * spans go through insideDay, which limits the length first and the position after it. Both point
 * searches halve the list by time of day, so the points must be sorted by that.
 */
#include "history/time_span.h"

#include <algorithm>
#include <cmath>

namespace {

TimeSpan insideDay(double from, double length)
{
    length = std::clamp(length, TimeSpan::Shortest, TimeSpan::DaySeconds);
    // With the length already bounded, the upper limit cannot fall below 0. A 600 s span asked to
    // start at 86000 starts at 85800.
    from = std::clamp(from, 0.0, TimeSpan::DaySeconds - length);
    return {from, from + length};
}

bool earlier(const DayPoint &p, double seconds)
{
    return secondsOfDay(p) < seconds;
}

} // namespace

TimeSpan TimeSpan::between(double a, double b)
{
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double length = std::max(hi - lo, Shortest);
    // Two equal moments at 100 give 95 to 105.
    return insideDay((lo + hi - length) / 2, length);
}

TimeSpan TimeSpan::zoomedAround(double anchor, double factor) const
{
    // Written as a negation so that NaN is refused too.
    if (!(factor > 0) || !std::isfinite(factor))
        return *this;
    const double length = std::clamp(this->length() * factor, Shortest, DaySeconds);
    // Where the anchor sits across the chart, 0 at the left edge, 1 at the right.
    const double at = std::clamp((anchor - from) / this->length(), 0.0, 1.0);
    // Anchor 3000 in 2400..4800 sits at 0.25; factor 0.5 gives length 1200 and start 2700.
    return insideDay(anchor - at * length, length);
}

TimeSpan TimeSpan::moved(double seconds) const
{
    return insideDay(from + seconds, length());
}

double secondsOfDay(const DayPoint &point)
{
    return point.time.msecsSinceStartOfDay() / 1000.0;
}

qsizetype nearestPoint(const DayRecord &record, double seconds)
{
    const auto &points = record.points;
    if (points.empty())
        return -1;
    const auto after = std::lower_bound(points.begin(), points.end(), seconds, earlier);
    if (after == points.begin())
        return 0;
    if (after == points.end())
        return qsizetype(points.size()) - 1;
    const auto before = after - 1;
    // A tie goes to the earlier point.
    const bool beforeNearer = seconds - secondsOfDay(*before) <= secondsOfDay(*after) - seconds;
    return (beforeNearer ? before : after) - points.begin();
}

std::pair<qsizetype, qsizetype> pointsInside(const DayRecord &record, TimeSpan span)
{
    const auto &points = record.points;
    const auto first = std::lower_bound(points.begin(), points.end(), span.from, earlier);
    // Stops at the first point past the end, so one exactly at span.to is counted.
    const auto last =
        std::lower_bound(first, points.end(), span.to,
                         [](const DayPoint &p, double s) { return secondsOfDay(p) <= s; });
    return {first - points.begin(), last - points.begin()};
}
