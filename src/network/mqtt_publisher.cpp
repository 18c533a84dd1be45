#include "network/mqtt_publisher.h"

#include "core/live_values.h"
#include "network/mqtt_client.h"
#include "platform/clock.h"

MqttPublisher::MqttPublisher(const LiveValues &live, const Clock &clock, ReadingSource readings,
                             MqttClient &client, QString prefix, bool homeAssistant)
    : QObject(&client), m_live(live), m_clock(clock), m_readings(std::move(readings)),
      m_client(client), m_prefix(std::move(prefix)), m_homeAssistant(homeAssistant)
{
    // The first retained message, so the first a broker hears at each connect.
    m_client.publish({statusTopic(m_prefix), QByteArrayLiteral("online"), true});
    // Nothing is live before the first tick says so; a "true" a run before
    // left behind is taken back at once.
    publishLive(false);
    connect(&live, &LiveValues::changed, this, &MqttPublisher::tickDone);
}

DiscoveredChannels MqttPublisher::discoveredChannels() const
{
    DiscoveredChannels channels;
    for (int k = 1; k <= ChannelCount; ++k) {
        channels.units[k] = m_readings.unit(k);
        channels.alarmsOn[k] = m_readings.alarmEnabled(k);
    }
    return channels;
}

void MqttPublisher::finish(bool outputsSwitchedOff)
{
    disconnect(&m_live, &LiveValues::changed, this, &MqttPublisher::tickDone);
    publishState(outputsSwitchedOff, false);
    publishLive(false);
    m_client.stop({statusTopic(m_prefix), QByteArrayLiteral("offline"), true});
}

void MqttPublisher::publishLive(bool live)
{
    if (m_liveSent == live)
        return;
    m_liveSent = live;
    m_client.publish({liveTopic(m_prefix), livePayload(live), true});
}

void MqttPublisher::publishState(bool outputsSwitchedOff, bool live)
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
        // A channel whose alarm is off has no state: one left from before is
        // taken back. An alarm checked on old voltages is not news.
        QByteArray word;
        if (m_readings.alarmEnabled(k)) {
            if (!live || m_live.extremes[k] == Extreme::NotChecked)
                continue;
            word = alarmWord(m_live.extremes[k]);
        }
        if (m_alarms[k] != word) {
            m_alarms[k] = word;
            m_client.publish({alarmTopic(m_prefix, k), word, true});
        }
    }
    if (!m_live.linkStatus.isEmpty() && m_link != m_live.linkStatus) {
        m_link = m_live.linkStatus;
        m_client.publish({linkTopic(m_prefix), m_live.linkStatus.toUtf8(), true});
    }
}

void MqttPublisher::publishInputs(const QDateTime &now)
{
    for (int k = 1; k <= ChannelCount; ++k) {
        const InputSample sample{.time = now,
                                 .volts = m_live.volts(k),
                                 .value = m_readings.value(k),
                                 .unit = m_readings.unit(k),
                                 .alarm = m_live.extremes[k],
                                 .alarmOn = m_readings.alarmEnabled(k)};
        m_client.publish({inputTopic(m_prefix, k), inputPayload(sample), false});
    }
}

void MqttPublisher::tickDone()
{
    const bool live = m_readings.readingsLive();
    publishState(false, live);

    // The readings at the log's pace: the first tick of each second, and at
    // once when they come back, before they are said to be live again.
    const QDateTime now = m_clock.now();
    const qint64 second = now.toSecsSinceEpoch();
    const bool newSecond = second != m_lastSecond;
    m_lastSecond = second;
    if (newSecond && m_homeAssistant) {
        const DiscoveredChannels channels = discoveredChannels();
        if (m_announced != channels) {
            for (const MqttMessage &m : homeAssistantDiscovery(m_prefix, channels))
                m_client.publish(m);
            m_announced = channels;
        }
    }
    if (live && (newSecond || m_liveSent != true))
        publishInputs(now);
    publishLive(live);
}
