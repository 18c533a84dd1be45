#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/one_based.h"
#include "network/mqtt_messages.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

class LiveValues;
class MqttClient;
struct LiveSnapshot;

class MqttPublisher final : public QObject
{
    Q_OBJECT
public:
    MqttPublisher(const LiveValues &live, MqttClient &client, QString prefix, bool homeAssistant);

    const QString &prefix() const { return m_prefix; }
    // The program stops and no tick comes after its port step: the outputs as
    // it leaves them (all off when it switched them off), then "offline",
    // then goodbye. Nothing is published after.
    void finish(bool outputsSwitchedOff);

private:
    void tickDone();
    void publishState(const LiveSnapshot &snapshot, bool outputsSwitchedOff);
    void publishInputs(const LiveSnapshot &snapshot);
    void publishLive(bool live);

    const LiveValues &m_live;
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
