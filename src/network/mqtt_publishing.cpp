#include "network/mqtt_publishing.h"

#include "core/app_error.h"
#include "core/live_values.h"
#include "core/number_text.h"
#include "device/polling_link.h"
#include "network/mqtt_client.h"
#include "network/mqtt_messages.h"
#include "platform/secret_file.h"
#include "settings/reading_scale.h"
#include "settings/readout_settings.h"
#include "settings/settings_record.h"
#include "settings/unit_text.h"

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

MqttPublishing startMqttPublishing(MqttSetup setup, const LiveValues &live, const Clock &clock,
                                   ReadingSource readings)
{
    MqttPublishing publishing;
    publishing.client = std::make_unique<MqttClient>(std::move(setup.client));
    // A child of the client: it goes with it.
    publishing.publisher = new MqttPublisher(live, clock, std::move(readings), *publishing.client,
                                             setup.prefix, setup.homeAssistant);
    publishing.client->start();
    return publishing;
}

void finishMqttPublishing(MqttPublisher &publisher, const PollingLink &link)
{
    publisher.finish(link.outputsLeftOff());
}

ReadingSource readingsFromSettings(const LiveValues &live,
                                   const std::optional<SettingsRecord> &record,
                                   std::function<bool()> readingsLive)
{
    // As the readings window loads its boxes.
    OneBased<ScaleTexts, ChannelCount> scales;
    OneBased<QString, ChannelCount> units;
    OneBased<bool, ChannelCount> alarmsOn{};
    const QString fullScale = readoutSettingsFrom(record).fullScale;
    for (int k = 1; k <= ChannelCount; ++k) {
        if (record) {
            const SettingsRecord::ScaleLine &line = record->Scale[k];
            scales[k] = {formatGeneral(line.UpperVolts), formatGeneral(line.LowerVolts),
                         formatGeneral(line.UpperValue), formatGeneral(line.LowerValue)};
            units[k] = unitTextFromCodes(record->UnitChar[k]);
            alarmsOn[k] = record->AlarmEnabled[k] == 1; // as alarmSettingsFrom reads it
        } else {
            scales[k] = {fullScale, QStringLiteral("0"), fullScale, QStringLiteral("0")};
            units[k] = QStringLiteral("В");
        }
    }
    return {.value = [&live, scales](int k) -> std::optional<double> {
                try {
                    return scaledReading(scales[k], live.voltageTexts[k]);
                } catch (const AppError &) {
                    return std::nullopt; // a voltage text that is not a number
                }
            },
            .unit = [units](int k) { return units[k]; },
            .alarmOn = [alarmsOn](int k) { return alarmsOn[k]; },
            .live = std::move(readingsLive)};
}
