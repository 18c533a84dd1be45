/*
 * Stamps times with a cached zone offset, looked up again whenever the minute differs from the
 * last one asked for, earlier or later.
 */
#include "platform/clock.h"

QDateTime SystemClock::now() const
{
    return localTime(QDateTime::currentMSecsSinceEpoch());
}

QDateTime SystemClock::localTime(qint64 msecs) const
{
    const qint64 minute = msecs / 60000;
    if (minute != m_minute) {
        m_offset = QDateTime::fromMSecsSinceEpoch(minute * 60000, Qt::LocalTime).offsetFromUtc();
        m_minute = minute;
    }
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC, m_offset);
}
