// The MQTT options as the command line gives them: any words, taken as the
// programs take them, and every broker URL and topic prefix they accept
// checked against what libmosquitto will take.
#include "fuzz_support.h"

#include "network/mqtt_messages.h"
#include "network/mqtt_options.h"

#include <QRegularExpression>
#include <QStringList>

#include <mosquitto.h>

namespace {

// Every topic the publisher (and Home Assistant's discovery, which costs
// more) uses under the prefix is one libmosquitto publishes.
void checkPublishable(const QString &prefix, bool discovery)
{
    QStringList topics{statusTopic(prefix),   inputTopic(prefix, 5), outputTopic(prefix, 6),
                       alarmTopic(prefix, 1), linkTopic(prefix),     liveTopic(prefix)};
    if (discovery) {
        DiscoveredChannels channels;
        channels.units.fill(QStringLiteral("°C"));
        channels.alarmsOn.fill(true);
        for (const MqttMessage &m : homeAssistantDiscovery(prefix, channels))
            topics << m.topic;
    }
    for (const QString &topic : topics) {
        const QByteArray bytes = topic.toUtf8();
        FUZZ_CHECK(mosquitto_validate_utf8(bytes.constData(), int(bytes.size())) ==
                   MOSQ_ERR_SUCCESS);
        FUZZ_CHECK(mosquitto_pub_topic_check2(bytes.constData(), size_t(bytes.size())) ==
                   MOSQ_ERR_SUCCESS);
    }
    static const QRegularExpression objectId(QStringLiteral("^[a-z0-9]+(_[a-z0-9]+)*$"));
    FUZZ_CHECK(objectId.match(homeAssistantObjectId(homeAssistantNodeId(prefix))).hasMatch());
}

// A URL that parses says where the broker is, and says it again when
// written back.
void checkUrl(const QString &url)
{
    const std::optional<MqttAddress> a = parseMqttUrl(url);
    if (!a)
        return;
    FUZZ_CHECK(!a->host.isEmpty() && a->port >= 1 && a->port <= 65535);
    FUZZ_CHECK(!a->user.contains(u':') && !a->user.contains(u'@'));
    const QString host = a->host.contains(u':') ? u'[' + a->host + u']' : a->host;
    const QString again = QLatin1String(a->tls ? "mqtts://" : "mqtt://") +
                          (a->user.isEmpty() ? QString() : a->user + u'@') + host + u':' +
                          QString::number(a->port);
    const std::optional<MqttAddress> b = parseMqttUrl(again);
    FUZZ_CHECK(b && *b == *a);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    mosquitto_lib_init();
    return 0;
}

// The words of a command line, one per line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList args = QString::fromUtf8(fuzz::bytesOf(data, size)).split(u'\n');
    MqttOptions options;
    for (const QString &word : args) {
        checkUrl(word);
        checkPublishable(defaultMqttTopicPrefix(word, false), false);
    }
    // Every fault of its own names the option it is about.
    const std::optional<OptionFault> fault =
        readOptions(args, mqttOptionRows(options), UnknownWords::Skipped);
    if (fault) {
        FUZZ_CHECK(fault->name.startsWith(QStringLiteral("--mqtt")));
        FUZZ_CHECK(fault->kind == OptionFault::Kind::FlagWithValue ||
                   fault->text.startsWith(fault->name + QStringLiteral(": ")));
    }
    if (!options.topicPrefix.isEmpty())
        checkPublishable(options.topicPrefix, true);
    const QString conflict = mqttOptionsConflict(options);
    FUZZ_CHECK(conflict.isEmpty() || conflict.startsWith(QStringLiteral("--mqtt")));
    return 0;
}
