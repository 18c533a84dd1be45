#pragma once

#include "network/mqtt_client.h"
#include "network/mqtt_options.h"
#include "network/mqtt_publisher.h"

#include <QString>
#include <memory>
#include <optional>

class LiveValues;

// What publishing needs from the options, read before anything starts: the
// password from its file, the topic prefix, the last will ("offline" on the
// status topic, retained). None when they are refused; error says why.
struct MqttSetup {
    MqttClient::Settings client;
    QString prefix;
    bool homeAssistant = false;
};
std::optional<MqttSetup> mqttSetupFrom(const MqttOptions &options, const QString &defaultPrefix,
                                       QString &error);

// The topics under another prefix (the desktop knows its device only once
// the port window has read the settings).
void useMqttTopicPrefix(MqttSetup &setup, const QString &prefix);

// The client, connecting, and the publisher on the live values, which the
// client owns. Destroying the client stops cleanly: "offline", then goodbye.
struct MqttPublishing {
    std::unique_ptr<MqttClient> client; // none: not publishing
    MqttPublisher *publisher = nullptr; // gone with the client
};
MqttPublishing startMqttPublishing(MqttSetup setup, const LiveValues &live);

class PollingLink;

// A clean stop, after the program's port step: the outputs as the link left
// the box, then "offline" and goodbye (MqttPublisher::finish).
void finishMqttPublishing(MqttPublisher &publisher, const PollingLink &link);
