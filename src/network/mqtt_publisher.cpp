#include "network/mqtt_publisher.h"

#include "core/live_values.h"
#include "network/mqtt_client.h"

namespace {

DiscoveredChannels discoveredChannels(const LiveSnapshot &snapshot)
{
    DiscoveredChannels channels;
    for (int k = 1; k <= ChannelCount; ++k) {
        channels.units[k] = snapshot.inputs[k].unit;
        channels.alarmsOn[k] = snapshot.inputs[k].alarmOn;
    }
    return channels;
}

} // namespace

MqttPublisher::MqttPublisher(const LiveValues &live, MqttClient &client, QString prefix,
                             bool homeAssistant)
    : QObject(&client), m_live(live), m_client(client), m_prefix(std::move(prefix)),
      m_homeAssistant(homeAssistant)
{
    // The first retained message, so the first a broker hears at each connect.
    m_client.publish({statusTopic(m_prefix), QByteArrayLiteral("online"), true});
    // Nothing is live before the first tick says so; a "true" a run before
    // left behind is taken back at once.
    publishLive(false);
    connect(&live, &LiveValues::changed, this, &MqttPublisher::tickDone);
}

void MqttPublisher::finish(bool outputsSwitchedOff)
{
    disconnect(&m_live, &LiveValues::changed, this, &MqttPublisher::tickDone);
    // No tick comes after the port step: its outputs and link state are
    // taken from the live values as it left them.
    LiveSnapshot last = m_live.snapshot;
    last.readingsLive = false;
    last.linkStatus = m_live.linkStatus;
    for (int n = 1; n <= OutputCount; ++n)
        last.outputsOn[n] = m_live.outputSwitchedOn(n);
    publishState(last, outputsSwitchedOff);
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

void MqttPublisher::publishState(const LiveSnapshot &snapshot, bool outputsSwitchedOff)
{
    for (int n = 1; n <= OutputCount; ++n) {
        const bool on = !outputsSwitchedOff && snapshot.outputsOn[n];
        if (m_outputs[n] != on) {
            m_outputs[n] = on;
            m_client.publish({outputTopic(m_prefix, n),
                              on ? QByteArrayLiteral("1") : QByteArrayLiteral("0"), true});
        }
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        // A channel whose alarm is off has no state: one left from before is
        // taken back. An alarm checked on old voltages is not news.
        const LiveSnapshot::Input &input = snapshot.inputs[k];
        QByteArray word;
        if (input.alarmOn) {
            if (!snapshot.readingsLive || input.alarm == Extreme::NotChecked)
                continue;
            word = alarmWord(input.alarm);
        }
        if (m_alarms[k] != word) {
            m_alarms[k] = word;
            m_client.publish({alarmTopic(m_prefix, k), word, true});
        }
    }
    if (!snapshot.linkStatus.isEmpty() && m_link != snapshot.linkStatus) {
        m_link = snapshot.linkStatus;
        m_client.publish({linkTopic(m_prefix), snapshot.linkStatus.toUtf8(), true});
    }
}

void MqttPublisher::publishInputs(const LiveSnapshot &snapshot)
{
    for (int k = 1; k <= ChannelCount; ++k) {
        const LiveSnapshot::Input &input = snapshot.inputs[k];
        const InputSample sample{.time = snapshot.time,
                                 .volts = input.volts,
                                 .value = input.value,
                                 .unit = input.unit,
                                 .alarm = input.alarm,
                                 .alarmOn = input.alarmOn};
        m_client.publish({inputTopic(m_prefix, k), inputPayload(sample), false});
    }
}

void MqttPublisher::tickDone()
{
    const LiveSnapshot &snapshot = m_live.snapshot;
    const bool live = snapshot.readingsLive;
    publishState(snapshot, false);

    // The readings at the log's pace: the first tick of each second, and at
    // once when they come back, before they are said to be live again.
    const qint64 second = snapshot.time.toSecsSinceEpoch();
    const bool newSecond = second != m_lastSecond;
    m_lastSecond = second;
    if (newSecond && m_homeAssistant) {
        const DiscoveredChannels channels = discoveredChannels(snapshot);
        if (m_announced != channels) {
            for (const MqttMessage &m : homeAssistantDiscovery(m_prefix, channels))
                m_client.publish(m);
            m_announced = channels;
        }
    }
    if (live && (newSecond || m_liveSent != true))
        publishInputs(snapshot);
    publishLive(live);
}
