/*
 * Carries the parsed options to a running publisher and on to its clean stop. mqttSetupFrom reads
 * the password and sets the prefix first, so a refusal comes before any connection;
 * useMqttTopicPrefix can change the prefix until startMqttPublishing takes the setup over.
 * finishMqttPublishing has to come while the client, which owns the publisher, still exists.
 */
#include "network/mqtt_publishing.h"

#include "device/polling_link.h"
#include "network/mqtt_client.h"
#include "network/mqtt_messages.h"
#include "platform/secret_file.h"

#include <QFileInfo>

std::optional<MqttSetup> mqttSetupFrom(const MqttOptions &options, const QString &defaultPrefix,
                                       QString &error)
{
    if (!options.address) {
        error = QStringLiteral("--mqtt: не указан адрес брокера");
        return std::nullopt;
    }
    MqttSetup setup;
    MqttClient::Settings &settings = setup.client;
    settings.address = *options.address;
    if (!options.passwordFile.isEmpty()) {
        std::optional<QByteArray> password =
            readSecretFile(options.passwordFile, QStringLiteral("--mqtt-password-file"), error);
        // readSecretFile has already put the reason in error.
        if (!password)
            return std::nullopt;
        settings.password = *password;
    }
    // The service changes to its directory later.
    if (!options.caFile.isEmpty())
        settings.caFile = QFileInfo(options.caFile).absoluteFilePath();
    useMqttTopicPrefix(setup, options.topicPrefix.isEmpty() ? defaultPrefix : options.topicPrefix);
    setup.homeAssistant = options.homeAssistant;
    return setup;
}

// Prefix, client id and will change together: with a will left on the old prefix, a lost
// connection would be told on a topic that never said "online".
void useMqttTopicPrefix(MqttSetup &setup, const QString &prefix)
{
    setup.prefix = prefix;
    // One connection per prefix: a program started again takes over its own.
    setup.client.clientId = homeAssistantNodeId(prefix);
    setup.client.will = {statusTopic(prefix), QByteArrayLiteral("offline"), true};
}

MqttPublishing startMqttPublishing(MqttSetup setup, const LiveValues &live)
{
    MqttPublishing publishing;
    publishing.client = std::make_unique<MqttClient>(std::move(setup.client));
    // A child of the client: it goes with it.
    publishing.publisher =
        new MqttPublisher(live, *publishing.client, setup.prefix, setup.homeAssistant);
    // Started last, once the publisher's constructor has handed over "online" and the live state
    // "false".
    publishing.client->start();
    return publishing;
}

void finishMqttPublishing(MqttPublisher &publisher, const PollingLink &link)
{
    publisher.finish(link.outputsLeftOff());
}
