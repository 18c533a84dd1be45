#include "service/alarm_announcer.h"

#include "service/service_rules.h"

namespace {
bool isAlarm(Extreme e)
{
    return e == Extreme::BelowMin || e == Extreme::AboveMax;
}
} // namespace

AlarmAnnouncer::AlarmAnnouncer(const LiveValues &live, const ServiceAlarms &limits, Say say)
    : m_live(live), m_limits(limits), m_say(std::move(say))
{
    m_told.fill(Extreme::NotChecked);
    connect(&live, &LiveValues::changed, this, &AlarmAnnouncer::announceChanges);
}

void AlarmAnnouncer::announceChanges()
{
    for (int k = 1; k <= ChannelCount; ++k) {
        const Extreme now = m_live.extremes[k];
        const Extreme before = m_told[k];
        if (now == before)
            continue;
        m_told[k] = now;
        const QString &voltage = m_live.voltageTexts[k];
        if (now == Extreme::BelowMin)
            m_say(QStringLiteral("канал %1: тревога, %2 В ниже MIN %3")
                      .arg(k)
                      .arg(voltage, m_limits.limits()[k].min));
        else if (now == Extreme::AboveMax)
            m_say(QStringLiteral("канал %1: тревога, %2 В выше MAX %3")
                      .arg(k)
                      .arg(voltage, m_limits.limits()[k].max));
        else if (isAlarm(before))
            m_say(QStringLiteral("канал %1: тревога снята, %2 В").arg(k).arg(voltage));
    }
}
