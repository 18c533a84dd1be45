// The MQTT publisher's pure parts: the broker's URL, the options, the topic
// prefix, the payloads and Home Assistant's discovery messages.

#include "network/mqtt_messages.h"
#include "network/mqtt_options.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(MqttAddress)

class MqttFormatTest : public QObject
{
    Q_OBJECT
private slots:
    void brokerUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<MqttAddress>("address");
        const auto ok = [](const char *url, MqttAddress a) {
            QTest::newRow(url) << QString(url) << true << a;
        };
        const auto bad = [](const char *url) {
            QTest::newRow(url) << QString(url) << false << MqttAddress{};
        };
        ok("mqtt://broker", {false, "", "broker", 1883});
        ok("mqtt://ha@broker.lan:1884", {false, "ha", "broker.lan", 1884});
        ok("mqtts://broker", {true, "", "broker", 8883});
        ok("mqtts://box-7@10.0.0.2:18883", {true, "box-7", "10.0.0.2", 18883});
        ok("mqtt://[::1]:1883", {false, "", "::1", 1883});
        ok("mqtt://h:65535", {false, "", "h", 65535});
        bad("");
        bad("mqtt://");
        bad("broker:1883");
        bad("http://broker");
        bad("MQTT://broker");
        bad("mqtt://user:secret@broker"); // no password on the command line
        bad("mqtt://@broker");
        bad("mqtt://broker:0");
        bad("mqtt://broker:65536");
        bad("mqtt://broker:");
        bad("mqtt://broker:12a");
        bad("mqtt://broker/");
        bad("mqtt://broker/topic");
        bad("mqtt://broker?x=1");
        bad("mqtt://bro ker");
        bad("mqtt://-broker");
        bad("mqtt://[::1");
    }
    void brokerUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, valid);
        QFETCH(MqttAddress, address);
        const std::optional<MqttAddress> parsed = parseMqttUrl(url);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QVERIFY(*parsed == address);
    }

    // Every refusal names the option it is about.
    void badOptionsAreNamed_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        QTest::newRow("no value") << QStringList{"--mqtt"} << "--mqtt:";
        QTest::newRow("not a URL") << QStringList{"--mqtt", "broker"} << "--mqtt: неверный адрес";
        QTest::newRow("password in the URL")
            << QStringList{"--mqtt=mqtt://u:p@h"} << "--mqtt: пароль в адресе";
        QTest::newRow("wildcard prefix")
            << QStringList{"--mqtt-topic", "a/#"} << "--mqtt-topic: неверный префикс";
        QTest::newRow("control character in the prefix") << QStringList{"--mqtt-topic", "a/\x01"
                                                                                        "b"}
                                                         << "--mqtt-topic: неверный префикс";
        QTest::newRow("non-character in the prefix")
            << QStringList{"--mqtt-topic", "a/\uFFFF"} << "--mqtt-topic: неверный префикс";
        QTest::newRow("prefix ends with /")
            << QStringList{"--mqtt-topic=a/"} << "--mqtt-topic: неверный префикс";
        QTest::newRow("empty prefix") << QStringList{"--mqtt-topic="} << "--mqtt-topic:";
        QTest::newRow("empty password file")
            << QStringList{"--mqtt-password-file", ""} << "--mqtt-password-file:";
        QTest::newRow("ca without a value") << QStringList{"--mqtt-ca"} << "--mqtt-ca:";
    }
    void badOptionsAreNamed()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        MqttOptions options;
        const std::optional<OptionFault> fault =
            readOptions(args, mqttOptionRows(options), UnknownWords::Refused);
        QVERIFY(fault);
        QVERIFY2(fault->text.startsWith(named), qPrintable(fault->text));
    }

    void optionsThatDoNotFit_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("conflict"); // empty: they fit
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("all") << QStringList{"--mqtt",
                                            "mqtts://u@h",
                                            "--mqtt-password-file=f",
                                            "--mqtt-ca",
                                            "ca.pem",
                                            "--mqtt-topic",
                                            "site/box",
                                            "--mqtt-homeassistant"}
                             << "";
        QTest::newRow("password without a user")
            << QStringList{"--mqtt", "mqtt://h", "--mqtt-password-file", "f"}
            << "--mqtt-password-file:";
        QTest::newRow("ca without TLS")
            << QStringList{"--mqtt", "mqtt://h", "--mqtt-ca", "ca.pem"} << "--mqtt-ca:";
        QTest::newRow("topic without a broker")
            << QStringList{"--mqtt-topic", "a"} << "--mqtt-topic:";
        QTest::newRow("discovery without a broker")
            << QStringList{"--mqtt-homeassistant"} << "--mqtt-homeassistant:";
    }
    void optionsThatDoNotFit()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, conflict);
        MqttOptions options;
        QVERIFY(!readOptions(args, mqttOptionRows(options), UnknownWords::Refused));
        const QString found = mqttOptionsConflict(options);
        QVERIFY2(conflict.isEmpty() ? found.isEmpty() : found.startsWith(conflict),
                 qPrintable(found));
    }

    void defaultTopicPrefix_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("emulating");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("usb") << "/dev/ttyUSB0" << false << "ortavix/ttyUSB0";
        QTest::newRow("pseudo-terminal") << "/dev/pts/3" << false << "ortavix/3";
        QTest::newRow("COM name") << "COM2" << false << "ortavix/COM2";
        QTest::newRow("emulating") << "/dev/ttyUSB0" << true << "ortavix/emulation";
        QTest::newRow("no device") << "" << false << "ortavix/emulation";
        QTest::newRow("wildcards kept out") << "/dev/a+b#c" << false << "ortavix/a_b_c";
        QTest::newRow("control characters kept out") << "/dev/a\tb\x7f" << false << "ortavix/a_b_";
    }
    void defaultTopicPrefix()
    {
        QFETCH(QString, device);
        QFETCH(bool, emulating);
        QFETCH(QString, prefix);
        QCOMPARE(defaultMqttTopicPrefix(device, emulating), prefix);
    }

    void inputPayloads_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("volts");
        QTest::addColumn<bool>("valueKnown");
        QTest::addColumn<int>("alarm");
        QTest::addColumn<bool>("alarmOn");
        QTest::addColumn<QByteArray>("payload");
        const QDate day(2026, 12, 17);
        const QTime time(14, 3, 5, 640);
        const QDateTime moscow(day, time, QTimeZone(3 * 3600));
        QTest::newRow("reading")
            << moscow << "°C" << 5.005 << true << int(Extreme::Normal) << true
            << QByteArray("{\"time\": \"2026-12-17T14:03:05+03:00\", \"volts\": 5.005, "
                          "\"value\": 12.3, \"unit\": \"°C\", \"alarm\": \"norm\"}");
        QTest::newRow("high, a unit with a quote, UTC")
            << QDateTime(day, time, QTimeZone::utc()) << "\"x\"" << 9.765625 << true
            << int(Extreme::AboveMax) << true
            << QByteArray("{\"time\": \"2026-12-17T14:03:05+00:00\", \"volts\": 9.765625, "
                          "\"value\": 12.3, \"unit\": \"\\\"x\\\"\", \"alarm\": \"high\"}");
        QTest::newRow("low, value unknown, west of UTC by a half hour")
            << QDateTime(day, time, QTimeZone(-(9 * 3600 + 1800))) << "" << 0.0 << false
            << int(Extreme::BelowMin) << true
            << QByteArray("{\"time\": \"2026-12-17T14:03:05-09:30\", \"volts\": 0, "
                          "\"value\": null, \"unit\": \"\", \"alarm\": \"low\"}");
        QTest::newRow("not checked yet")
            << moscow << "В" << 1.0 << true << int(Extreme::NotChecked) << true
            << QByteArray("{\"time\": \"2026-12-17T14:03:05+03:00\", \"volts\": 1, "
                          "\"value\": 12.3, \"unit\": \"В\", \"alarm\": \"norm\"}");
        QTest::newRow("alarm off")
            << moscow << "В" << 9.0 << true << int(Extreme::AboveMax) << false
            << QByteArray("{\"time\": \"2026-12-17T14:03:05+03:00\", \"volts\": 9, "
                          "\"value\": 12.3, \"unit\": \"В\", \"alarm\": \"off\"}");
    }
    void inputPayloads()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, unit);
        QFETCH(double, volts);
        QFETCH(bool, valueKnown);
        QFETCH(int, alarm);
        QFETCH(bool, alarmOn);
        QFETCH(QByteArray, payload);
        const InputSample sample{.time = time,
                                 .volts = volts,
                                 .value = valueKnown ? std::optional(12.3) : std::nullopt,
                                 .unit = unit,
                                 .alarm = Extreme(alarm),
                                 .alarmOn = alarmOn};
        const QByteArray made = inputPayload(sample);
        QCOMPARE(made, payload);
        QJsonParseError error;
        QVERIFY(QJsonDocument::fromJson(made, &error).isObject());
        // What Home Assistant and other readers parse back is the same instant.
        const QDateTime back =
            QDateTime::fromString(QJsonDocument::fromJson(made)["time"].toString(), Qt::ISODate);
        QCOMPARE(back.toSecsSinceEpoch(), time.toSecsSinceEpoch());
    }

    void homeAssistantObjectIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::newRow("plain") << "site_box_input_1"
                               << "site_box_input_1";
        QTest::newRow("upper case") << "ortavix_ttyUSB0_alarm_2"
                                    << "ortavix_ttyusb0_alarm_2";
        QTest::newRow("dash and runs") << "a--b__c"
                                       << "a_b_c";
        QTest::newRow("ends") << "_x_"
                              << "x";
        QTest::newRow("cyrillic") << "ящик_1"
                                  << "1";
        QTest::newRow("nothing left") << "___"
                                      << "ortavix";
    }
    void homeAssistantObjectIds()
    {
        QFETCH(QString, text);
        QFETCH(QString, id);
        QCOMPARE(homeAssistantObjectId(text), id);
    }

    // Checked against Home Assistant's MQTT discovery, sensor and binary
    // sensor documentation: availability as a list with mode "all",
    // default_entity_id (object_id is no longer read), an origin, voltage
    // sensors in V, and an empty config for an entity that is not there.
    void discoveryMessages()
    {
        DiscoveredChannels channels;
        channels.units.fill(QStringLiteral("°C"));
        channels.units[3] = QString(); // no unit: only the volts
        channels.alarmsOn.fill(true);
        channels.alarmsOn[4] = false;
        const QList<MqttMessage> messages = homeAssistantDiscovery("site/box 1", channels);
        QCOMPARE(messages.size(), 2 * ChannelCount + OutputCount + ChannelCount);
        QSet<QString> ids, topics, removed;
        for (const MqttMessage &m : messages) {
            QVERIFY(m.retained);
            const QRegularExpressionMatch topic =
                QRegularExpression("^homeassistant/(sensor|binary_sensor)/site_box_1/"
                                   "((input|output|alarm)_[1-6](_volts)?)/config$")
                    .match(m.topic);
            QVERIFY2(topic.hasMatch(), qPrintable(m.topic));
            topics.insert(m.topic);
            if (m.payload.isEmpty()) {
                removed.insert(topic.captured(2));
                continue;
            }
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            QVERIFY2(!o.isEmpty(), m.payload.constData());
            for (const char *key :
                 {"name", "unique_id", "default_entity_id", "state_topic", "device", "origin"})
                QVERIFY2(o.contains(key), key);
            for (const char *key : {"object_id", "availability_topic", "payload_available"})
                QVERIFY2(!o.contains(key), key);
            QCOMPARE(o["default_entity_id"].toString(),
                     topic.captured(1) + ".site_box_1_" + topic.captured(2));
            QCOMPARE(o["unique_id"].toString(), "site_box_1_" + topic.captured(2));
            QCOMPARE(o["origin"]["name"].toString(), QString("Ortavix"));
            QVERIFY(!o["origin"]["sw_version"].toString().isEmpty());
            QCOMPARE(o["availability_mode"].toString(), QString("all"));
            const QJsonArray availability = o["availability"].toArray();
            QCOMPARE(availability.size(), 2);
            QCOMPARE(availability[0]["topic"].toString(), QString("site/box 1/status"));
            QCOMPARE(availability[0]["payload_available"].toString(), QString("online"));
            QCOMPARE(availability[0]["payload_not_available"].toString(), QString("offline"));
            QCOMPARE(availability[1]["topic"].toString(), QString("site/box 1/live"));
            QCOMPARE(availability[1]["payload_available"].toString(), QString("true"));
            QCOMPARE(availability[1]["payload_not_available"].toString(), QString("false"));
            QCOMPARE(o["device"]["identifiers"].toArray().first().toString(),
                     QString("site_box_1"));
            ids.insert(o["unique_id"].toString());
            const QString state = o["state_topic"].toString();
            if (topic.captured(2).endsWith("_volts")) {
                QVERIFY(state.startsWith("site/box 1/input/"));
                QCOMPARE(o["device_class"].toString(), QString("voltage"));
                QCOMPARE(o["unit_of_measurement"].toString(), QString("V"));
                QCOMPARE(o["state_class"].toString(), QString("measurement"));
                QCOMPARE(o["value_template"].toString(), QString("{{ value_json.volts }}"));
            } else if (topic.captured(2).startsWith("input_")) {
                QVERIFY(state.startsWith("site/box 1/input/"));
                QCOMPARE(o["unit_of_measurement"].toString(), QString("°C"));
                QVERIFY(!o.contains("device_class"));
                QCOMPARE(o["value_template"].toString(), QString("{{ value_json.value }}"));
            } else if (topic.captured(2).startsWith("output_")) {
                QVERIFY(state.startsWith("site/box 1/output/"));
                QCOMPARE(o["payload_on"].toString(), QString("1"));
                QCOMPARE(o["payload_off"].toString(), QString("0"));
            } else {
                QVERIFY(state.startsWith("site/box 1/alarm/"));
                QCOMPARE(o["device_class"].toString(), QString("problem"));
            }
        }
        QCOMPARE(topics.size(), messages.size());
        QCOMPARE(ids.size() + removed.size(), messages.size());
        QCOMPARE(removed, (QSet<QString>{"input_3", "alarm_4"}));
    }
};

ORTAVIX_TEST(MqttFormatTest)
#include "mqtt_format_test.moc"
