#include "network/mqtt_messages.h"

#include "desktop/program_version.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

QByteArray jsonNumber(const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return QByteArrayLiteral("null");
    return QByteArray::number(*value, 'g', QLocale::FloatingPointShortest);
}

QByteArray jsonString(const QString &text)
{
    // The array's brackets around the one escaped string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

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

QByteArray inputPayload(const InputSample &sample)
{
    // Written by hand to keep the documented order of the keys.
    QByteArray out;
    out.reserve(120);
    out += "{\"time\": \"";
    out += sample.time.toString(Qt::ISODate).left(19).toLatin1(); // digits only: no escapes
    out += '"';
    out += ", \"volts\": ";
    out += jsonNumber(sample.volts);
    out += ", \"value\": ";
    out += jsonNumber(sample.value);
    out += ", \"unit\": ";
    out += jsonString(sample.unit);
    out += ", \"alarm\": \"";
    out += alarmWord(sample.alarm);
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

QString homeAssistantNodeId(const QString &prefix)
{
    QString id = prefix;
    id.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    return id;
}

QList<MqttMessage> homeAssistantDiscovery(const QString &prefix,
                                          const OneBased<QString, ChannelCount> &units)
{
    const QString node = homeAssistantNodeId(prefix);
    const QJsonObject device{
        {"identifiers", QJsonArray{node}},
        {"name", QStringLiteral("Ortavix ") + prefix.section(u'/', -1)},
        {"manufacturer", "Ortavix"},
        {"model", QStringLiteral("АЦП: 5 входов, 6 выходов")},
        {"sw_version", programVersion()},
    };
    // Every entity is there while the program is.
    const auto entity = [&](const QString &name, const QString &id, const QString &stateTopic) {
        return QJsonObject{
            {"name", name},
            {"unique_id", node + u'_' + id},
            {"object_id", node + u'_' + id},
            {"state_topic", stateTopic},
            {"availability_topic", statusTopic(prefix)},
            {"payload_available", "online"},
            {"payload_not_available", "offline"},
            {"device", device},
        };
    };
    const auto config = [&](const char *component, const QString &id) {
        return QStringLiteral("homeassistant/%1/%2/%3/config")
            .arg(QLatin1String(component), node, id);
    };

    QList<MqttMessage> messages;
    for (int k = 1; k <= ChannelCount; ++k) {
        const QString id = QStringLiteral("input_%1").arg(k);
        QJsonObject sensor = entity(QStringLiteral("Вход %1").arg(k), id, inputTopic(prefix, k));
        sensor.insert("value_template", "{{ value_json.value }}");
        // The volts and the alarm go along as attributes.
        sensor.insert("json_attributes_topic", inputTopic(prefix, k));
        sensor.insert("state_class", "measurement");
        if (!units[k].isEmpty())
            sensor.insert("unit_of_measurement", units[k]);
        messages.append({config("sensor", id), compact(sensor), true});
    }
    for (int n = 1; n <= OutputCount; ++n) {
        const QString id = QStringLiteral("output_%1").arg(n);
        QJsonObject output = entity(QStringLiteral("Выход %1").arg(n), id, outputTopic(prefix, n));
        output.insert("payload_on", "1");
        output.insert("payload_off", "0");
        messages.append({config("binary_sensor", id), compact(output), true});
    }
    for (int k = 1; k <= ChannelCount; ++k) {
        const QString id = QStringLiteral("alarm_%1").arg(k);
        QJsonObject alarm = entity(QStringLiteral("Тревога %1").arg(k), id, alarmTopic(prefix, k));
        alarm.insert("device_class", "problem");
        alarm.insert("value_template", "{{ 'OFF' if value == 'norm' else 'ON' }}");
        messages.append({config("binary_sensor", id), compact(alarm), true});
    }
    return messages;
}
