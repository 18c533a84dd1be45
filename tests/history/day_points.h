#pragma once

#include "daylog/day_file_reader.h"
#include "history/time_span.h"

#include <QMetaType>
#include <initializer_list>
#include <vector>

Q_DECLARE_METATYPE(TimeSpan)

// A point at a second of the day with channel k (1..5) at k * volts and the
// given outputs on.
inline DayPoint pointAt(int second, double volts = 1.0, std::initializer_list<int> on = {})
{
    DayPoint p;
    p.time = QTime(0, 0).addSecs(second);
    for (int k = 0; k < ChannelCount; ++k)
        p.volts[size_t(k)] = (k + 1) * volts;
    for (int j : on)
        p.outputs[size_t(j - 1)] = true;
    return p;
}

inline DayRecord recordOf(std::vector<DayPoint> points, std::vector<qsizetype> runStarts = {})
{
    DayRecord r;
    r.date = QDate(2026, 12, 15);
    r.points = std::move(points);
    r.runStarts = std::move(runStarts);
    return r;
}
