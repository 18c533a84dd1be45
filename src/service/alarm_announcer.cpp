/*
 * Turns live alarm states into lines of text and limits how often a flapping channel is told.
 * LiveValues::changed runs announceChanges, which compares kindNow with the kind last seen on each
 * channel and either calls tell at once or counts the change as held. tell hands the line to m_say
 * and records its time, on which the next decisions rest.
 */
#include "service/alarm_announcer.h"

#include "core/main_window_view.h"
#include "core/number_text.h"
#include "daylog/detail_log_text.h"
#include "service/service_rules.h"

#include <QElapsedTimer>

AlarmAnnouncer::AlarmAnnouncer(const LiveValues &live, const ServiceAlarms &limits,
                               const FullScaleSetting &fullScale, Say say, SteadyMs steadyMs)
    : m_live(live), m_limits(limits), m_fullScale(fullScale), m_say(std::move(say)),
      m_steadyMs(std::move(steadyMs))
{
    if (!m_steadyMs) {
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        m_steadyMs = [started] { return started->elapsed(); };
    }
    connect(&live, &LiveValues::changed, this, &AlarmAnnouncer::announceChanges);
}

AlarmAnnouncer::Kind AlarmAnnouncer::kindNow(int k) const
{
    // Switching an alarm off while it is raised therefore reads as a change to None and is told as
    // cleared.
    if (!m_limits.limits()[k].enabled)
        return Kind::None;
    switch (m_live.extremes[k]) {
    case Extreme::BelowMin: return Kind::BelowMin;
    case Extreme::AboveMax: return Kind::AboveMax;
    default: return Kind::None;
    }
}

void AlarmAnnouncer::announceChanges()
{
    const qint64 now = m_steadyMs();
    for (int k = 1; k <= ChannelCount; ++k) {
        Channel &c = m_channels[k];
        const Kind kind = kindNow(k);
        // Say lines went out at 0 s and 10 s. A change at 20 s comes only 20 s after the older
        // one, so it is held and flapping begins. At 70 s, a minute after the newer line, the
        // current state is told with 1 change held back. If nothing changes until 130 s, flapping
        // ends.
        if (kind != c.seen) {
            c.seen = kind;
            // A raise and its clearing are told at once; more within the
            // minute is flapping.
            if (!c.flapping && now - c.said[1] >= HoldMs)
                tell(k, now, 0);
            else {
                c.flapping = true;
                ++c.held;
            }
        }
        // Also true right after a line was told above, so one tick gives a channel at most one
        // line.
        if (now - c.said[0] < HoldMs)
            continue;
        if (c.held > 0)
            tell(k, now, c.held);
        else
            c.flapping = false; // a quiet minute
    }
}

void AlarmAnnouncer::tell(int k, qint64 now, int heldBack)
{
    Channel &c = m_channels[k];
    c.said = {now, c.said[0]};
    c.held = 0;
    // A missing reading is written as 0, and a missing full scale takes the number pattern for 10.
    const QString volts = formatPattern(m_live.volts[k].valueOr(0),
                                        detailNumberPattern(m_fullScale.fullScale().valueOr(10)));
    QString line;
    if (c.seen == Kind::BelowMin)
        line = QStringLiteral("канал %1: тревога, %2 В ниже MIN %3")
                   .arg(k)
                   .arg(volts, formatGeneral(m_limits.limits()[k].min));
    else if (c.seen == Kind::AboveMax)
        line = QStringLiteral("канал %1: тревога, %2 В выше MAX %3")
                   .arg(k)
                   .arg(volts, formatGeneral(m_limits.limits()[k].max));
    else
        line = QStringLiteral("канал %1: тревога снята, %2 В").arg(k).arg(volts);
    if (heldBack > 0)
        line += QStringLiteral(" (за минуту не показано смен: %1; тревога дребезжит, о канале "
                               "не чаще строки в минуту)")
                    .arg(heldBack);
    m_say(line);
}
