#pragma once

#include "core/extreme.h"
#include "network/mqtt_publisher.h"

#include <QByteArray>
#include <QDateTime>

class LiveValues;

// What the metrics tell of the engine besides the live values.
struct HttpCounters {
    bool linkUp = false; // the readings are the box's own and current
    quint64 replies = 0;
    quint64 lateReplies = 0;
    quint64 logLines = 0;
};

// /api/now: the time, the link's state and the last reading's time (null
// before the first), each channel's volts, value, unit and alarm, the outputs.
QByteArray nowJson(const LiveValues &live, const ReadingSource &readings, const QDateTime &now,
                   const QDateTime &lastReading);

// /metrics in Prometheus's text format (version 0.0.4).
QByteArray metricsText(const LiveValues &live, const ReadingSource &readings,
                       const HttpCounters &counters);
