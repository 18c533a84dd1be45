#pragma once

#include "core/channel_count.h"
#include "core/live_values.h"
#include "core/one_based.h"

#include <QObject>
#include <functional>

class ServiceAlarms;

// Tells, as a line, each alarm raised or cleared, from the live alarm states
// at the end of each tick: "канал 2: тревога, 0,5 В ниже MIN 1".
class AlarmAnnouncer final : public QObject
{
    Q_OBJECT
public:
    using Say = std::function<void(const QString &line)>;
    // limits: for the MIN or MAX a raised alarm names.
    AlarmAnnouncer(const LiveValues &live, const ServiceAlarms &limits, Say say);

private:
    void announceChanges();

    const LiveValues &m_live;
    const ServiceAlarms &m_limits;
    Say m_say;
    OneBased<Extreme, ChannelCount> m_told; // as last told
};
