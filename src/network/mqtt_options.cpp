/*
 * Turns the MQTT options of the command line into an MqttOptions and checks them in two passes.
 * The rows of mqttOptionRows judge each value alone as it is read; mqttOptionsConflict looks at
 * the whole set, so it has to run after the last row. An empty string stands for an option not
 * given, which is why the rows refuse empty values. The default topic prefix is built separately,
 * from the device's file name.
 */
#include "network/mqtt_options.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

const char *const MqttOptionsUsage =
    "  --mqtt URL           показания брокеру MQTT: mqtt://[ПОЛЬЗОВАТЕЛЬ@]УЗЕЛ[:ПОРТ] (1883)\n"
    "                       или mqtts://[ПОЛЬЗОВАТЕЛЬ@]УЗЕЛ[:ПОРТ] (8883, TLS)\n"
    "  --mqtt-password-file ФАЙЛ  пароль брокера, в файле, который читает только владелец\n"
    "  --mqtt-ca ФАЙЛ       сертификаты УЦ для mqtts:// (по умолчанию системные)\n"
    "  --mqtt-topic ПРЕФИКС начало тем (по умолчанию ortavix/ и имя устройства)\n"
    "  --mqtt-homeassistant объявить прибор в Home Assistant\n";

std::optional<MqttAddress> parseMqttUrl(const QString &url)
{
    // A host is a name or IPv4 address, or an IPv6 address in brackets.
    static const QRegularExpression form(QStringLiteral(
        R"(^(mqtts?)://(?:([^@:/\s]+)@)?([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?|\[[0-9A-Fa-f:.]+\])(?::([0-9]{1,5}))?$)"));
    const QRegularExpressionMatch m = form.match(url);
    if (!m.hasMatch())
        return std::nullopt;
    MqttAddress address;
    address.tls = m.captured(1) == QLatin1String("mqtts");
    address.user = m.captured(2);
    address.host = m.captured(3);
    // The brackets only set an IPv6 address apart from the port: "[::1]:1884" is kept as "::1"
    // with port 1884.
    if (address.host.startsWith(u'['))
        address.host = address.host.mid(1, address.host.size() - 2);
    address.port = address.tls ? 8883 : 1883;
    if (m.hasCaptured(4)) {
        // At most five digits get here, so toInt() cannot overflow, but 0 and 70000 still fit the
        // pattern and are refused below.
        const int port = m.captured(4).toInt();
        if (port < 1 || port > 65535)
            return std::nullopt;
        address.port = port;
    }
    return address;
}

namespace {

// A character MQTT does not take in a topic: a control character or a
// non-character (brokers and libmosquitto refuse the message).
bool refusedInTopic(char32_t c)
{
    // The last test catches the final two code points of every plane: both U+FFFE and U+1FFFF give
    // 0xfffe under the mask.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0xfdd0 && c <= 0xfdef) ||
           (c & 0xfffe) == 0xfffe;
}

// A prefix a subscriber can use as it stands: no wildcards, no empty levels.
bool usableTopicPrefix(const QString &prefix)
{
    if (prefix.isEmpty() || prefix.contains(u'+') || prefix.contains(u'#') ||
        prefix.startsWith(u'/') || prefix.endsWith(u'/') || !prefix.isValidUtf16())
        return false;
    // Whole code points are needed, as non-characters above U+FFFF are surrogate pairs in UTF-16.
    // A lone surrogate has to be refused before this: the conversion would make it an ordinary
    // replacement character.
    const QList<uint> characters = prefix.toUcs4();
    if (std::any_of(characters.begin(), characters.end(),
                    [](uint c) { return refusedInTopic(char32_t(c)); }))
        return false;
    // The length counts UTF-8 bytes, as MQTT sends them: 499 Cyrillic letters make 998 bytes and
    // pass, 500 do not.
    return !prefix.contains(QLatin1String("//")) && prefix.toUtf8().size() < 1000;
}

QString noValue(const QString &name)
{
    return QStringLiteral("%1: не указано значение").arg(name);
}

// An option naming a file: anything but nothing.
OptionRow fileRow(const QString &name, QString &kept)
{
    // The name is copied but the target is held by reference, so the MqttOptions has to outlive
    // its rows.
    const auto take = [name, &kept](const QString &value, QString &fault) {
        if (value.isEmpty()) {
            fault = noValue(name);
            return false;
        }
        kept = value;
        return true;
    };
    return {name, true, take, noValue(name)};
}

} // namespace

QList<OptionRow> mqttOptionRows(MqttOptions &options)
{
    const auto url = [&options](const QString &value, QString &fault) {
        // A refused URL also clears an address taken from an earlier --mqtt.
        options.address = parseMqttUrl(value);
        if (options.address)
            return true;
        fault = value.contains(u'@') && value.section(u'@', 0, 0).count(u':') > 1
                    ? QStringLiteral("--mqtt: пароль в адресе не принимается, он виден всем; "
                                     "укажите его в --mqtt-password-file")
                    : QStringLiteral("--mqtt: неверный адрес брокера «%1»; нужен "
                                     "mqtt://[USER@]HOST[:PORT] или mqtts://[USER@]HOST[:PORT]")
                          .arg(value);
        return false;
    };
    const auto topic = [&options](const QString &value, QString &fault) {
        if (value.isEmpty()) {
            fault = noValue(QStringLiteral("--mqtt-topic"));
            return false;
        }
        if (!usableTopicPrefix(value)) {
            fault = QStringLiteral("--mqtt-topic: неверный префикс «%1»; без +, # и пустых "
                                   "уровней, без / в начале и в конце")
                        .arg(value);
            return false;
        }
        options.topicPrefix = value;
        return true;
    };
    const auto discovery = [&options](const QString &, QString &) {
        options.homeAssistant = true;
        return true;
    };
    return {
        {QStringLiteral("--mqtt"), true, url, noValue(QStringLiteral("--mqtt"))},
        fileRow(QStringLiteral("--mqtt-password-file"), options.passwordFile),
        fileRow(QStringLiteral("--mqtt-ca"), options.caFile),
        {QStringLiteral("--mqtt-topic"), true, topic, noValue(QStringLiteral("--mqtt-topic"))},
        {QStringLiteral("--mqtt-homeassistant"), false, discovery, {}},
    };
}

QString mqttOptionsConflict(const MqttOptions &options)
{
    // Without a broker the other options have nothing to act on; the first one found in this order
    // is named.
    if (!options.address) {
        if (!options.passwordFile.isEmpty())
            return QStringLiteral("--mqtt-password-file: нужен адрес брокера --mqtt");
        if (!options.caFile.isEmpty())
            return QStringLiteral("--mqtt-ca: нужен адрес брокера --mqtt");
        if (!options.topicPrefix.isEmpty())
            return QStringLiteral("--mqtt-topic: нужен адрес брокера --mqtt");
        if (options.homeAssistant)
            return QStringLiteral("--mqtt-homeassistant: нужен адрес брокера --mqtt");
        return {};
    }
    if (!options.passwordFile.isEmpty() && options.address->user.isEmpty())
        return QStringLiteral(
            "--mqtt-password-file: в адресе --mqtt нет пользователя (mqtt://USER@HOST)");
    if (!options.caFile.isEmpty() && !options.address->tls)
        return QStringLiteral("--mqtt-ca: нужен адрес mqtts://");
    return {};
}

QString defaultMqttTopicPrefix(const QString &device, bool emulating)
{
    // Emulation, or a path that ends in '/', leaves the name empty, and "emulation" stands in
    // below. Otherwise "/dev/tty#1" gives "ortavix/tty_1".
    QString name = emulating ? QString() : QFileInfo(device).fileName();
    // A name that would break the topic's levels is kept readable.
    name.replace(QRegularExpression(QStringLiteral("[+#/\\s\\p{Cc}\\p{Cn}\\p{Cs}]")),
                 QStringLiteral("_"));
    return QStringLiteral("ortavix/") + (name.isEmpty() ? QStringLiteral("emulation") : name);
}
