#pragma once

#include "core/extreme.h"
#include "network/mqtt_publisher.h"

#include <QByteArray>
#include <QDateTime>

class LiveValues;

// What the metrics tell of the engine besides the live values.
struct HttpCounters {
    bool readingsLive = false; // the readings are the box's own and current
    quint64 replies = 0;
    quint64 lateReplies = 0;
    quint64 logLines = 0;
};

// /api/now: the time; the link's state; whether the readings are live
// (readings.live), and when they last were (lastReading, null before the
// first; the values are old since then while they are not); each channel's
// volts, value, unit and alarm; the outputs. Times are ISO 8601 with their
// offset from UTC.
QByteArray nowJson(const LiveValues &live, const ReadingSource &readings, const QDateTime &now,
                   const QDateTime &lastReading);

// /metrics in Prometheus's text format (version 0.0.4). While the readings
// are not live no ortavix_input_* sample is given, so Prometheus marks those
// series stale instead of keeping old values.
QByteArray metricsText(const LiveValues &live, const ReadingSource &readings,
                       const HttpCounters &counters);
