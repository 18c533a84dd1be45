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
// told first: the state, not a reading. A retained empty payload takes back
// what the topic held.
struct MqttMessage {
    QString topic;
    QByteArray payload;
    bool retained = false;

    bool operator==(const MqttMessage &) const = default;
};

// An alarm state as its topic gives it: "norm", "low" or "high". A channel
// not checked yet counts as normal.
QByteArray alarmWord(Extreme extreme);

// A time as ISO 8601 with its offset from UTC, to the second:
// "2026-12-17T14:03:05+03:00".
QString isoTimeWithOffset(const QDateTime &time);

// One input's second: its topic's JSON,
// {"time": "2026-12-17T14:03:05+03:00", "volts": 5.005, "value": 12.3, "unit": "°C", "alarm": "norm"};
// a number that is not known is null; the alarm is "off" for a channel whose
// alarm is off.
struct InputSample {
    QDateTime time;
    std::optional<double> volts;
    std::optional<double> value;
    QString unit;
    Extreme alarm = Extreme::NotChecked;
    bool alarmOn = true;
};
QByteArray inputPayload(const InputSample &sample);

// The topics under the prefix.
QString statusTopic(const QString &prefix);
QString inputTopic(const QString &prefix, int channel);
QString outputTopic(const QString &prefix, int output);
QString alarmTopic(const QString &prefix, int channel);
QString linkTopic(const QString &prefix);
// "true" while the readings are the box's own and current, else "false".
QString liveTopic(const QString &prefix);
QByteArray livePayload(bool live);

// What Home Assistant is told of the box (its discovery messages).
struct DiscoveredChannels {
    OneBased<QString, ChannelCount> units; // the user's; empty: none
    OneBased<bool, ChannelCount> alarmsOn{};

    bool operator==(const DiscoveredChannels &other) const
    {
        return units.items == other.units.items && alarmsOn.items == other.alarmsOn.items;
    }
};

// Home Assistant's discovery messages for the box, all retained, one device:
// per input a voltage sensor in V and, where the input has a unit of the
// user's, a sensor in it; a binary sensor per output, and per input whose
// alarm is on. Every topic is always given: an entity that is not there has
// an empty config, which takes back one announced before. Each entity is
// available while the status topic says "online" and the live topic "true".
QList<MqttMessage> homeAssistantDiscovery(const QString &prefix,
                                          const DiscoveredChannels &channels);

// Home Assistant's name for the box: the prefix with every character it does
// not take in an id made '_'.
QString homeAssistantNodeId(const QString &prefix);
// The object part of an entity id Home Assistant takes ("site_box_input_1"):
// lower case letters, digits and single '_' inside.
QString homeAssistantObjectId(const QString &text);
