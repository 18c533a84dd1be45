#include "network/mqtt_publishing.h"

#include "device/polling_link.h"
#include "network/mqtt_client.h"
#include "network/mqtt_messages.h"
#include "network/mqtt_password.h"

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
        std::optional<QByteArray> password = readMqttPasswordFile(options.passwordFile, error);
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

void useMqttTopicPrefix(MqttSetup &setup, const QString &prefix)
{
    setup.prefix = prefix;
    // One connection per prefix: a program started again takes over its own.
    setup.client.clientId = homeAssistantNodeId(prefix);
    setup.client.will = {statusTopic(prefix), QByteArrayLiteral("offline"), true};
}

std::unique_ptr<MqttClient> startMqttPublishing(MqttSetup setup, const LiveValues &live)
{
    auto client = std::make_unique<MqttClient>(std::move(setup.client));
    new MqttPublisher(live, *client, setup.prefix, setup.homeAssistant); // owned by the client
    client->start();
    return client;
}

void finishMqttPublishing(MqttClient &client, const PollingLink &link)
{
    if (auto *publisher = client.findChild<MqttPublisher *>())
        publisher->finish(link.outputsLeftOff());
}
