#include "network/mqtt_publisher.h"

#include "core/live_values.h"
#include "network/mqtt_client.h"
#include "network/mqtt_messages.h"
#include "platform/clock.h"

MqttPublisher::MqttPublisher(const LiveValues &live, const Clock &clock, ReadingSource readings,
                             MqttClient &client, QString prefix, bool homeAssistant)
    : QObject(&client), m_live(live), m_clock(clock), m_readings(std::move(readings)),
      m_client(client), m_prefix(std::move(prefix)), m_homeAssistant(homeAssistant)
{
    // The first retained message, so the first a broker hears at each connect.
    m_client.publish({statusTopic(m_prefix), QByteArrayLiteral("online"), true});
    connect(&live, &LiveValues::changed, this, &MqttPublisher::tickDone);
}

void MqttPublisher::announce(const OneBased<QString, ChannelCount> &units)
{
    for (const MqttMessage &m : homeAssistantDiscovery(m_prefix, units))
        m_client.publish(m);
    m_announcedUnits = units;
    m_announced = true;
}

void MqttPublisher::finish(bool outputsSwitchedOff)
{
    disconnect(&m_live, &LiveValues::changed, this, &MqttPublisher::tickDone);
    publishState(outputsSwitchedOff);
    m_client.stop({statusTopic(m_prefix), QByteArrayLiteral("offline"), true});
}

void MqttPublisher::publishState(bool outputsSwitchedOff)
{
    for (int n = 1; n <= OutputCount; ++n) {
        const bool on = !outputsSwitchedOff && m_live.outputSwitchedOn(n);
        if (m_outputs[n] != on) {
            m_outputs[n] = on;
            m_client.publish({outputTopic(m_prefix, n),
                              on ? QByteArrayLiteral("1") : QByteArrayLiteral("0"), true});
        }
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        const Extreme alarm = m_live.extremes[k];
        if (alarm == Extreme::NotChecked)
            continue;
        // Only the word counts: "not checked" and "normal" both say "norm".
        if (!m_alarms[k] || alarmWord(*m_alarms[k]) != alarmWord(alarm))
            m_client.publish({alarmTopic(m_prefix, k), alarmWord(alarm), true});
        m_alarms[k] = alarm;
    }
    if (!m_live.linkStatus.isEmpty() && m_link != m_live.linkStatus) {
        m_link = m_live.linkStatus;
        m_client.publish({linkTopic(m_prefix), m_live.linkStatus.toUtf8(), true});
    }
}

void MqttPublisher::tickDone()
{
    publishState(false);

    // The readings at the log's pace: the first tick of each second.
    const QDateTime now = m_clock.now();
    const qint64 second = now.toSecsSinceEpoch();
    if (second == m_lastSecond)
        return;
    m_lastSecond = second;
    OneBased<QString, ChannelCount> units;
    for (int k = 1; k <= ChannelCount; ++k)
        units[k] = m_readings.unit(k);
    if (m_homeAssistant && (!m_announced || units.items != m_announcedUnits.items))
        announce(units);
    for (int k = 1; k <= ChannelCount; ++k) {
        const InputSample sample{.time = now,
                                 .volts = m_live.volts(k),
                                 .value = m_readings.value(k),
                                 .unit = units[k],
                                 .alarm = m_live.extremes[k]};
        m_client.publish({inputTopic(m_prefix, k), inputPayload(sample), false});
    }
}
