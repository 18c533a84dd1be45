#pragma once

#include "core/channel_count.h"
#include "core/extreme.h"
#include "core/one_based.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One message for the broker. Retained ones are what a new subscriber is
// told first: the state, not a reading.
struct MqttMessage {
    QString topic;
    QByteArray payload;
    bool retained = false;

    bool operator==(const MqttMessage &) const = default;
};

// An alarm state as its topic gives it: "norm", "low" or "high". A channel
// not checked yet counts as normal.
QByteArray alarmWord(Extreme extreme);

// One input's second: its topic's JSON,
// {"time": "2026-12-17T14:03:05", "volts": 5.005, "value": 12.3, "unit": "°C", "alarm": "norm"};
// a number that is not known is null.
struct InputSample {
    QDateTime time;
    std::optional<double> volts;
    std::optional<double> value;
    QString unit;
    Extreme alarm = Extreme::NotChecked;
};
QByteArray inputPayload(const InputSample &sample);

// The topics under the prefix.
QString statusTopic(const QString &prefix);
QString inputTopic(const QString &prefix, int channel);
QString outputTopic(const QString &prefix, int output);
QString alarmTopic(const QString &prefix, int channel);
QString linkTopic(const QString &prefix);

// Home Assistant's discovery messages for the box, all retained: a sensor per
// input with its unit, a binary sensor per output and per alarm, one device,
// available while the status topic says "online".
QList<MqttMessage> homeAssistantDiscovery(const QString &prefix,
                                          const OneBased<QString, ChannelCount> &units);

// Home Assistant's name for the box: the prefix with every character it does
// not take in an id made '_'.
QString homeAssistantNodeId(const QString &prefix);
