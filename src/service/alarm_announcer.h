#pragma once

#include "core/channel_count.h"
#include "core/live_values.h"
#include "core/one_based.h"

#include <QObject>
#include <array>
#include <functional>
#include <limits>

class FullScaleSetting;
class ServiceAlarms;

// Tells, as a line, each alarm raised or cleared, from the live alarm states
// at the end of each tick: "канал 2: тревога, 0,5000 В ниже MIN 1", volts as
// the day file writes them. Only channels whose alarm is on count. A channel
// that flaps (a third change within a minute of two lines) is told at most
// once a minute, in a line that says how many changes it held back.
class AlarmAnnouncer final : public QObject
{
    Q_OBJECT
public:
    using Say = std::function<void(const QString &line)>;
    using SteadyMs = std::function<qint64()>;
    static constexpr qint64 HoldMs = 60000;

    // limits: whether a channel's alarm is on and the MIN or MAX a raised
    // alarm names; fullScale: for the day file's number format. steadyMs:
    // a clock that never goes back (the system's steady one by default).
    AlarmAnnouncer(const LiveValues &live, const ServiceAlarms &limits,
                   const FullScaleSetting &fullScale, Say say, SteadyMs steadyMs = {});

    // Runs at the end of every tick.
    void announceChanges();

private:
    enum class Kind { None, BelowMin, AboveMax };
    struct Channel {
        Kind seen = Kind::None;
        // The times of the last two lines, newest first.
        std::array<qint64, 2> said{std::numeric_limits<qint64>::min() / 2,
                                   std::numeric_limits<qint64>::min() / 2};
        int held = 0; // changes not told since the last line
        bool flapping = false;
    };
    Kind kindNow(int k) const;
    void tell(int k, qint64 now, int heldBack);

    const LiveValues &m_live;
    const ServiceAlarms &m_limits;
    const FullScaleSetting &m_fullScale;
    Say m_say;
    SteadyMs m_steadyMs;
    OneBased<Channel, ChannelCount> m_channels;
};
