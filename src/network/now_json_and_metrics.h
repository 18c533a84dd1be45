#pragma once

#include <QByteArray>
#include <QDateTime>

struct LiveSnapshot;

// The two live answers of the HTTP server, each made from a tick's snapshot;
// /metrics adds the process's own figures from /proc.

// /api/now: the tick's time; the link's state; whether the readings are live
// (readings.live), and when they last were (lastReading, null before the
// first; the values are old since then while they are not); each channel's
// volts, value, unit and alarm; the outputs. Times are ISO 8601 with their
// offset from UTC.
QByteArray nowJson(const LiveSnapshot &snapshot, const QDateTime &lastReading);

// /metrics in Prometheus's text format (version 0.0.4). While the readings
// are not live no ortavix_input_* sample is given, so Prometheus marks those
// series stale instead of keeping old values.
QByteArray metricsText(const LiveSnapshot &snapshot);
