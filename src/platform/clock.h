#pragma once

#include <QDateTime>

// Local wall-clock time; tests put a clock they set in its place.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The system's clock in the local zone. Converting to local time asks the
// system for its zone each time, which costs more than the rest of a tick's
// clock work; the zone's offset is looked up once a minute instead, which
// still follows daylight-saving changes: they happen on whole minutes.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override;
    // The local time at `msecs` since the epoch, by the same rule.
    QDateTime localTime(qint64 msecs) const;

private:
    mutable qint64 m_minute = -1;
    mutable int m_offset = 0; // seconds east of UTC during m_minute
};
