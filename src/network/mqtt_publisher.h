#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/one_based.h"
#include "network/mqtt_messages.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class Clock;
class LiveValues;
class MqttClient;

// Each channel's reading in the user's units and its unit: the desktop's
// readings window has them, the service works them out from the settings
// file. Whether the channel's alarm is on, by the settings in force. Whether
// the readings are the box's own and current (Engine::readingsLive); none
// given counts as not.
struct ReadingSource {
    std::function<std::optional<double>(int channel)> value;
    std::function<QString(int channel)> unit;
    std::function<bool(int channel)> alarmOn;
    std::function<bool()> live;

    bool readingsLive() const { return live && live(); }
    bool alarmEnabled(int channel) const { return alarmOn && alarmOn(channel); }
};

// Tells the broker what the live values say, at the end of each tick
// (`LiveValues::changed`): the inputs once a second, as the log takes them;
// outputs, alarms, the link's state and whether the readings are live,
// retained, when they change. While the readings are not live no input and
// no alarm state is sent: nothing old goes out as new. It subscribes to
// nothing: no message can reach the box.
class MqttPublisher final : public QObject
{
    Q_OBJECT
public:
    MqttPublisher(const LiveValues &live, const Clock &clock, ReadingSource readings,
                  MqttClient &client, QString prefix, bool homeAssistant);

    const QString &prefix() const { return m_prefix; }
    // New scales and units (the service's settings read again); a changed
    // unit is announced again at the next second.
    void useReadings(ReadingSource readings) { m_readings = std::move(readings); }
    // The program stops and no tick comes after its port step: the outputs as
    // it leaves them (all off when it switched them off), then "offline",
    // then goodbye. Nothing is published after.
    void finish(bool outputsSwitchedOff);

private:
    void tickDone();
    void publishState(bool outputsSwitchedOff, bool live);
    void publishInputs(const QDateTime &now);
    void publishLive(bool live);
    DiscoveredChannels discoveredChannels() const;

    const LiveValues &m_live;
    const Clock &m_clock;
    ReadingSource m_readings;
    MqttClient &m_client;
    QString m_prefix;
    bool m_homeAssistant;
    // What was last sent; none before the first tick.
    qint64 m_lastSecond = -1;
    OneBased<std::optional<bool>, OutputCount> m_outputs{};
    // The alarm topic's payload; empty once taken back (alarm off).
    OneBased<std::optional<QByteArray>, ChannelCount> m_alarms{};
    std::optional<QString> m_link;
    std::optional<bool> m_liveSent;
    std::optional<DiscoveredChannels> m_announced;
};
