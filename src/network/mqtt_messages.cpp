/*
 * Builds the topics and payloads published over MQTT, and the discovery messages that tell Home
 * Assistant how to read them. The discovery configs take their topics from the same functions that
 * name them here, and their templates pick keys out of the JSON that the input payload writes, so
 * the two sides must change together. Nothing here sends or keeps state: each function works from
 * its arguments alone.
 */
#include "network/mqtt_messages.h"

#include "desktop/program_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace {

// JSON has no NaN or infinity, so these become null just as a missing value does. The shortest
// form that reads back as the same double is written: 0.1 stays 0.1, with no tail of digits.
QByteArray jsonNumber(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return QByteArrayLiteral("null");
    return QByteArray::number(*value, 'g', QLocale::FloatingPointShortest);
}

// QJsonDocument writes only arrays and objects at the top level, so the string goes in as the one
// element of an array. Its quotes and escapes then come from Qt.
QByteArray jsonString(const QString &text)
{
    // The array's brackets around the one escaped string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the first and last byte: ["V"] becomes "V", the quotes kept.
    return array.mid(1, array.size() - 2);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// An input that is not checked reads as "norm" too; the caller has to tell a switched-off alarm
// apart, as the input payload does with "off".
QByteArray alarmWord(Extreme extreme)
{
    switch (extreme) {
    case Extreme::BelowMin: return QByteArrayLiteral("low");
    case Extreme::AboveMax: return QByteArrayLiteral("high");
    case Extreme::Normal:
    case Extreme::NotChecked: break;
    }
    return QByteArrayLiteral("norm");
}

QString isoTimeWithOffset(const QDateTime &time)
{
    // In seconds, negative west of Greenwich. The sign is written apart from the digits, so the
    // division works on the absolute value: -12600 gives 210 minutes, hence -03:30, and UTC gives
    // +00:00.
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// A QJsonObject would sort the keys by name. A sample without a value still has all five keys,
// with "value": null, so a template that reads one finds it.
QByteArray inputPayload(const InputSample &sample)
{
    // Written by hand to keep the documented order of the keys.
    QByteArray out;
    out.reserve(128);
    out += "{\"time\": \"";
    out += isoTimeWithOffset(sample.time).toLatin1(); // digits only: no escapes
    out += '"';
    out += ", \"volts\": ";
    // Goes without quotes, being a number or null; the unit below brings its own quotes.
    out += jsonNumber(sample.volts);
    out += ", \"value\": ";
    out += jsonNumber(sample.value);
    out += ", \"unit\": ";
    out += jsonString(sample.unit);
    out += ", \"alarm\": \"";
    // "off" says that the alarm is not in use, which "norm" would hide.
    out += sample.alarmOn ? alarmWord(sample.alarm) : QByteArrayLiteral("off");
    out += "\"}";
    return out;
}

QString statusTopic(const QString &prefix)
{
    return prefix + QLatin1String("/status");
}
QString inputTopic(const QString &prefix, int channel)
{
    return prefix + QStringLiteral("/input/%1").arg(channel);
}
QString outputTopic(const QString &prefix, int output)
{
    return prefix + QStringLiteral("/output/%1").arg(output);
}
QString alarmTopic(const QString &prefix, int channel)
{
    return prefix + QStringLiteral("/alarm/%1").arg(channel);
}
QString linkTopic(const QString &prefix)
{
    return prefix + QLatin1String("/link");
}
QString liveTopic(const QString &prefix)
{
    return prefix + QLatin1String("/live");
}
// Discovery announces these same two words as the availability payloads, and Home Assistant
// compares them exactly.
QByteArray livePayload(bool live)
{
    return live ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

// Slashes part the levels of a topic, and the node id must fit in one level of the discovery
// topic: "lab/adc 1" becomes "lab_adc_1". Case is kept, unlike in an object id.
QString homeAssistantNodeId(const QString &prefix)
{
    QString id = prefix;
    id.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return id;
}

QString homeAssistantObjectId(const QString &text)
{
    // Home Assistant refuses upper case, other characters, "__" and an '_'
    // at either end in an entity id.
    QString id = text.toLower();
    // The underscore is outside the allowed set as well, so a run such as "__" or "_-" shrinks to
    // one: "Lab__ADC-1" gives "lab_adc_1".
    id.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
    while (id.startsWith(u'_'))
        id.remove(0, 1);
    while (id.endsWith(u'_'))
        id.chop(1);
    // Text without a Latin letter or digit has nothing left by now, and an empty id would not do.
    return id.isEmpty() ? QStringLiteral("ortavix") : id;
}

// The list has the same topics whatever the settings, so an entity that is switched off gets an
// empty message instead of being left out. An empty retained message makes the broker forget the
// earlier config, and Home Assistant then removes the entity.
QList<MqttMessage> homeAssistantDiscovery(const QString &prefix,
                                          const DiscoveredChannels &channels)
{
    const QString node = homeAssistantNodeId(prefix);
    // Each entity carries this same block, and the shared identifier gathers them under one
    // device. The name takes the last level of the prefix: "adc" from "lab/adc".
    const QJsonObject device{
        {"identifiers", QJsonArray{node}},
        {"name", QStringLiteral("Ortavix ") + prefix.section(u'/', -1)},
        {"manufacturer", "Ortavix"},
        {"model", QStringLiteral("АЦП: 5 входов, 6 выходов")},
        {"sw_version", programVersion()},
    };
    const QJsonObject origin{{"name", "Ortavix"}, {"sw_version", programVersion()}};
    // Every entity is there while the program is and its readings are live.
    const QJsonArray availability{
        QJsonObject{{"topic", statusTopic(prefix)},
                    {"payload_available", "online"},
                    {"payload_not_available", "offline"}},
        QJsonObject{{"topic", liveTopic(prefix)},
                    {"payload_available", QString::fromLatin1(livePayload(true))},
                    {"payload_not_available", QString::fromLatin1(livePayload(false))}},
    };
    // The fields common to all entities. The unique id is how Home Assistant knows an entity again
    // after a restart, so a changed prefix or id makes a new one. With mode "all" both
    // availability topics must say yes.
    const auto entity = [&](const char *component, const QString &name, const QString &id,
                            const QString &stateTopic) {
        return QJsonObject{
            {"name", name},
            {"unique_id", node + u'_' + id},
            {"default_entity_id", QLatin1String(component) + u'.' +
                                      homeAssistantObjectId(node + u'_' + id)},
            {"state_topic", stateTopic},
            {"availability", availability},
            {"availability_mode", "all"},
            {"device", device},
            {"origin", origin},
        };
    };
    QList<MqttMessage> messages;
    const auto add = [&](const char *component, const QString &id,
                         const std::optional<QJsonObject> &config) {
        // Retained, so that a Home Assistant started later still gets it. Input 1 of "lab/adc"
        // goes to homeassistant/sensor/lab_adc/input_1/config.
        messages.append({QStringLiteral("homeassistant/%1/%2/%3/config")
                             .arg(QLatin1String(component), node, id),
                         config ? compact(*config) : QByteArray(), true});
    };

    // Channels count from 1, in the topics as in the units and alarmsOn lookups.
    for (int k = 1; k <= ChannelCount; ++k) {
        // The volts and the alarm go along as attributes of both.
        const QString volts = QStringLiteral("input_%1_volts").arg(k);
        QJsonObject sensor = entity("sensor", QStringLiteral("Вход %1, напряжение").arg(k), volts,
                                    inputTopic(prefix, k));
        sensor.insert("device_class", "voltage");
        sensor.insert("unit_of_measurement", "V");
        sensor.insert("state_class", "measurement");
        // The sensor's state topic carries the whole JSON object, and this picks one key from it.
        sensor.insert("value_template", "{{ value_json.volts }}");
        sensor.insert("suggested_display_precision", 3);
        sensor.insert("json_attributes_topic", inputTopic(prefix, k));
        add("sensor", volts, sensor);

        const QString id = QStringLiteral("input_%1").arg(k);
        const QString &unit = channels.units[k];
        // Stays empty for a channel without a unit, which has only its volts to show; add then
        // sends the empty payload.
        std::optional<QJsonObject> reading;
        if (!unit.isEmpty()) {
            reading = entity("sensor", QStringLiteral("Вход %1").arg(k), id, inputTopic(prefix, k));
            reading->insert("unit_of_measurement", unit);
            reading->insert("state_class", "measurement");
            reading->insert("value_template", "{{ value_json.value }}");
            reading->insert("json_attributes_topic", inputTopic(prefix, k));
        }
        add("sensor", id, reading);
    }
    for (int n = 1; n <= OutputCount; ++n) {
        const QString id = QStringLiteral("output_%1").arg(n);
        QJsonObject output = entity("binary_sensor", QStringLiteral("Выход %1").arg(n), id,
                                    outputTopic(prefix, n));
        // The state must arrive as exactly these texts, as no template turns it into something
        // else.
        output.insert("payload_on", "1");
        output.insert("payload_off", "0");
        add("binary_sensor", id, output);
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        const QString id = QStringLiteral("alarm_%1").arg(k);
        std::optional<QJsonObject> alarm;
        if (channels.alarmsOn[k]) {
            alarm = entity("binary_sensor", QStringLiteral("Тревога %1").arg(k), id,
                           alarmTopic(prefix, k));
            alarm->insert("device_class", "problem");
            alarm->insert("payload_on", "ON");
            alarm->insert("payload_off", "OFF");
            // The state is a bare word, not JSON. "norm" becomes OFF, while "low" and "high" both
            // become ON, which the "problem" class shows as trouble.
            alarm->insert("value_template", "{{ 'OFF' if value == 'norm' else 'ON' }}");
        }
        add("binary_sensor", id, alarm);
    }
    return messages;
}
