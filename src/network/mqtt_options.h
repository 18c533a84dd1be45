#pragma once

#include "core/option_table.h"

#include <QString>
#include <optional>

// Where the broker is: "mqtt://[USER@]HOST[:PORT]" or "mqtts://..." (TLS).
struct MqttAddress {
    bool tls = false;
    QString user; // empty: no user name is sent
    QString host;
    int port = 0;

    bool operator==(const MqttAddress &) const = default;
};

// The address from its URL; none when it is not one of the two forms. A
// password in the URL is refused too: it would show in the process list.
std::optional<MqttAddress> parseMqttUrl(const QString &url);

// The MQTT options both programs take. Publishing is off without "--mqtt".
struct MqttOptions {
    std::optional<MqttAddress> address;
    QString passwordFile; // "--mqtt-password-file"
    QString caFile;       // "--mqtt-ca"; empty: the system's CAs
    QString topicPrefix;  // "--mqtt-topic"; empty: defaultMqttTopicPrefix
    bool homeAssistant = false;
};

// The rows of the options above, setting options. Each fault names its
// option and says why, in the user's words.
QList<OptionRow> mqttOptionRows(MqttOptions &options);

// What the options say together once all are read: a password file needs a
// user, the others need "--mqtt". Empty when they fit.
QString mqttOptionsConflict(const MqttOptions &options);

// "ortavix/" and the device's file name ("ortavix/ttyUSB0"), or
// "ortavix/emulation".
QString defaultMqttTopicPrefix(const QString &device, bool emulating);

// The usage lines of the options.
extern const char *const MqttOptionsUsage;
