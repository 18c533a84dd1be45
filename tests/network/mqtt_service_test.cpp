// `ortavix --headless --mqtt ...` against Debian's mosquitto on a loopback
// port, with a simulated box on a pseudo-terminal giving fixed codes, read
// back with mosquitto_sub.

#include "broker_process.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "fixed_box_service.h"
#include "support/boxsim_process.h"
#include "support/program_run.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

constexpr int WaitMs = 15000; // generous: the sanitizer build starts slowly

using Service = FixedBoxService;

QJsonObject json(const std::optional<Subscriber::Message> &m)
{
    return m ? QJsonDocument::fromJson(m->payload).object() : QJsonObject();
}

QByteArray payload(const std::optional<Subscriber::Message> &m)
{
    return m ? m->payload : QByteArray("(none)");
}

} // namespace

class MqttServiceTest : public QObject
{
    Q_OBJECT
private slots:
    void publishesWhatTheCodesMeanAndLeavesAWill()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        const QString password = writeSecretFile(service.dir(), "mqtt-password", "right\n");
        Subscriber live(broker);
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        service.start(box, {"--mqtt", broker.url(), "--mqtt-password-file", password,
                            "--mqtt-topic", "site/box", "--mqtt-homeassistant"});

        // The first seconds may hold the zeros from before the box's answers.
        QTRY_COMPARE_WITH_TIMEOUT(json(live.last("site/box/input/1"))["volts"].toDouble(), 5.0,
                                  WaitMs);
        const QJsonObject input1 = json(live.last("site/box/input/1"));
        QCOMPARE(input1["value"].toDouble(), 50.0);
        QCOMPARE(input1["unit"].toString(), QString("°C"));
        QCOMPARE(input1["alarm"].toString(), QString("norm"));
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")
                    .match(input1["time"].toString())
                    .hasMatch());
        QTRY_COMPARE_WITH_TIMEOUT(json(live.last("site/box/input/2"))["alarm"].toString(),
                                  QString("high"), WaitMs);
        QCOMPARE(json(live.last("site/box/input/2"))["volts"].toDouble(), 9.765625);
        QCOMPARE(json(live.last("site/box/input/2"))["unit"].toString(), QString("В"));
        QTRY_COMPARE_WITH_TIMEOUT(payload(live.last("site/box/output/1")), QByteArray("1"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(box.outputs(), QString("100000"), WaitMs);

        // What a subscriber that comes later is told at once: the state.
        Subscriber late(broker);
        QTRY_VERIFY_WITH_TIMEOUT(late.last("site/box/link").has_value(), WaitMs);
        const auto retained = [&late](const QString &topic) {
            const std::optional<Subscriber::Message> m = late.last(topic);
            return m && m->retained ? m->payload : QByteArray("(not retained)");
        };
        QTRY_COMPARE_WITH_TIMEOUT(retained("site/box/status"), QByteArray("online"), WaitMs);
        QCOMPARE(retained("site/box/output/1"), QByteArray("1"));
        for (int n = 2; n <= 6; ++n)
            QCOMPARE(retained(QString("site/box/output/%1").arg(n)), QByteArray("0"));
        QCOMPARE(retained("site/box/alarm/1"), QByteArray("norm"));
        QCOMPARE(retained("site/box/alarm/2"), QByteArray("high"));
        QCOMPARE(retained("site/box/link"), QString("Идёт обмен").toUtf8());
        QCOMPARE(retained("site/box/live"), QByteArray("true"));
        // Volts and the user's unit per input, the outputs, the alarms (all
        // on in this box's settings), as Home Assistant reads them today.
        int discovery = 0;
        for (const Subscriber::Message &m : late.messages()) {
            if (!m.topic.startsWith("homeassistant/"))
                continue;
            ++discovery;
            QVERIFY(m.retained);
            const QJsonObject o = QJsonDocument::fromJson(m.payload).object();
            QVERIFY2(o.contains("unique_id") && o.contains("state_topic") && o.contains("device") &&
                         o.contains("default_entity_id") && o.contains("origin") &&
                         !o.contains("object_id"),
                     m.payload.constData());
            QCOMPARE(o["availability_mode"].toString(), QString("all"));
            QCOMPARE(o["availability"][0]["topic"].toString(), QString("site/box/status"));
            QCOMPARE(o["availability"][1]["topic"].toString(), QString("site/box/live"));
            if (m.topic == "homeassistant/sensor/site_box/input_1/config")
                QCOMPARE(o["unit_of_measurement"].toString(), QString("°C"));
            if (m.topic == "homeassistant/sensor/site_box/input_2_volts/config")
                QCOMPARE(o["unit_of_measurement"].toString(), QString("V"));
        }
        QCOMPARE(discovery, 5 + 5 + 6 + 5);

        // Killed at once: the broker says it for us.
        service.signal(SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(payload(live.last("site/box/status")), QByteArray("offline"),
                                  WaitMs);
        QCOMPARE(service.errors().count("MQTT: подключено к"), 1);
        QVERIFY(!service.errors().contains("right")); // the password is never told
    }

    // SIGHUP: the settings read again give the published unit.
    void settingsReadAgainAreWhatIsPublished()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        const QString password = writeSecretFile(service.dir(), "pw", "right\n");
        Subscriber live(broker);
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        // Each value after '=', as either spelling gives it.
        service.start(box, {"--mqtt=" + broker.url(), "--mqtt-password-file=" + password,
                            "--mqtt-topic=site/box"});
        QTRY_COMPARE_WITH_TIMEOUT(json(live.last("site/box/input/1"))["unit"].toString(),
                                  QString("°C"), WaitMs);

        QFile settings(QDir(service.dir()).filePath("Ortavix.dat"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write(fixedBoxSettings(QStringLiteral("°F")));
        settings.close();
        service.signal(SIGHUP);
        QTRY_COMPARE_WITH_TIMEOUT(json(live.last("site/box/input/1"))["unit"].toString(),
                                  QString("°F"), WaitMs);
        QCOMPARE(json(live.last("site/box/input/1"))["value"].toDouble(), 50.0);
    }

    void reconnectsAfterTheBrokerRestartsAndSaysGoodbye()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        const QString password = writeSecretFile(service.dir(), "pw", "right");
        // By name: looked up again at every try.
        service.start(box,
                      {"--mqtt", broker.url("box", "localhost"), "--mqtt-password-file", password});
        const QString prefix = "ortavix/" + QFileInfo(box.devicePath()).fileName();
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("MQTT: подключено к"), WaitMs);
        {
            Subscriber first(broker);
            QTRY_COMPARE_WITH_TIMEOUT(payload(first.last(prefix + "/output/1")), QByteArray("1"),
                                      WaitMs);
        }

        broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("MQTT: нет связи с брокером"), WaitMs);
        // Without a store, the restarted broker knows nothing retained: what
        // a new subscriber is told, the service told it again.
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        QTRY_COMPARE_WITH_TIMEOUT(service.errors().count("MQTT: подключено к"), 2, WaitMs);
        Subscriber again(broker);
        QTRY_VERIFY_WITH_TIMEOUT(again.last(prefix + "/input/5").has_value(), WaitMs);
        Subscriber fresh(broker);
        QTRY_VERIFY_WITH_TIMEOUT(fresh.last(prefix + "/link").has_value(), WaitMs);
        for (const QString topic : {"/status", "/output/1", "/output/6", "/alarm/2"})
            QVERIFY2(fresh.last(prefix + topic)->retained, qPrintable(topic));
        QCOMPARE(payload(fresh.last(prefix + "/status")), QByteArray("online"));
        QCOMPARE(payload(fresh.last(prefix + "/output/1")), QByteArray("1"));
        QCOMPARE(service.errors().count("MQTT: нет связи"), 1);

        QVERIFY(service.errors().contains("MQTT: подключено к mqtt://localhost:"));

        // A clean stop: the outputs it switched off, then "offline", itself.
        service.signal(SIGTERM);
        QCOMPARE(service.waitForExit(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(payload(again.last(prefix + "/status")), QByteArray("offline"),
                                  WaitMs);
        QVERIFY(!broker.log().contains("disconnected, not authorised"));
        Subscriber after(broker);
        QTRY_VERIFY_WITH_TIMEOUT(after.last(prefix + "/status").has_value(), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(after.last(prefix + "/output/6").has_value(), WaitMs);
        for (int n = 1; n <= 6; ++n)
            QCOMPARE(payload(after.last(prefix + QString("/output/%1").arg(n))), QByteArray("0"));
        QCOMPARE(payload(after.last(prefix + "/status")), QByteArray("offline"));
    }

    void wrongPasswordIsSaidOnceWhilePollingGoesOn()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        const QString password = writeSecretFile(service.dir(), "pw", "wrong\n");
        service.start(box, {"--mqtt", broker.url(), "--mqtt-password-file", password});
        QTRY_VERIFY_WITH_TIMEOUT(service.errors().contains("не принял имя или пароль"), WaitMs);
        // Tried again, and still told once.
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().count("not authorised") >= 2, WaitMs);
        const qsizetype asked = box.received().size();
        QTRY_VERIFY_WITH_TIMEOUT(box.received().size() > asked + 20, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(box.outputs(), QString("100000"), WaitMs);
        QCOMPARE(service.errors().count("не принял имя или пароль"), 1);
        QVERIFY(!service.errors().contains("wrong"));
    }

    // A broker's name that a slow DNS server refuses: the engine goes on as
    // if there were no broker, and the state is told once for every try.
    void anUnresolvedNameHoldsNothingUp()
    {
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        service.useSlowResolver();
        service.start(box, {"--mqtt", "mqtt://broker.invalid"});
        QTRY_VERIFY_WITH_TIMEOUT(
            service.errors().contains(
                "MQTT: нет связи с брокером mqtt://broker.invalid:1883: имя не найдено"),
            WaitMs);
        // Tries after 1 and 2 s, each lookup 3 s long, within ten seconds of
        // the log: a lookup on the engine's thread leaves a gap.
        QTRY_VERIFY_WITH_TIMEOUT(service.loggedTimes().size() >= 10, 2 * WaitMs);
        const QList<QTime> times = service.loggedTimes();
        for (qsizetype i = 1; i < times.size(); ++i)
            QVERIFY2(times[i - 1].secsTo(times[i]) <= 2,
                     qPrintable(times[i - 1].toString() + " to " + times[i].toString()));
        QTRY_COMPARE_WITH_TIMEOUT(box.outputs(), QString("100000"), WaitMs);
        QCOMPARE(service.errors().count("MQTT:"), 1);
    }

    void publishesOverTls()
    {
        BrokerProcess broker(true);
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        BoxSimProcess box(fixedBoxCodes);
        QVERIFY2(!box.start().isEmpty(), qPrintable(box.failure()));
        Service service;
        const QString password = writeSecretFile(service.dir(), "pw", "right\n");
        Subscriber live(broker);
        service.start(box, {"--mqtt", broker.url(), "--mqtt-password-file", password, "--mqtt-ca",
                            broker.caFile(), "--mqtt-topic", "tls/box"});
        QTRY_COMPARE_WITH_TIMEOUT(json(live.last("tls/box/input/1"))["volts"].toDouble(), 5.0,
                                  WaitMs);
        QCOMPARE(payload(live.last("tls/box/status")), QByteArray("online"));
        QVERIFY(service.errors().contains("MQTT: подключено к mqtts://127.0.0.1:"));

        // The system's CAs do not know the test's own.
        Service untrusting;
        untrusting.start(box, {"--mqtt", broker.url(), "--mqtt-password-file", password,
                               "--mqtt-topic", "tls/other"});
        // A refused handshake is told after the client gives up on it, slow under a sanitizer.
        QTRY_VERIFY_WITH_TIMEOUT(untrusting.errors().contains("TLS не удался"), 4 * WaitMs);
        QVERIFY(!live.last("tls/other/status").has_value());
    }

    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QStringList service{"--headless", "--port", "/dev/null"};
        QTest::newRow("service, not a broker URL")
            << service + QStringList{"--mqtt", "http://broker"} << "ortavix: --mqtt: неверный";
        QTest::newRow("service, password in the URL")
            << service + QStringList{"--mqtt", "mqtt://u:p@broker"}
            << "ortavix: --mqtt: пароль в адресе";
        QTest::newRow("service, a password without a user")
            << service + QStringList{"--mqtt", "mqtt://broker", "--mqtt-password-file", "pw"}
            << "ortavix: --mqtt-password-file: в адресе";
        QTest::newRow("service, a password file others may read")
            << service + QStringList{"--mqtt", "mqtt://u@broker", "--mqtt-password-file", "OPEN"}
            << "ortavix: --mqtt-password-file: файл";
        QTest::newRow("desktop, not a broker URL")
            << QStringList{"--mqtt=mqtt://broker:99999"} << "ortavix: --mqtt: неверный";
        QTest::newRow("desktop, a missing password file")
            << QStringList{"--mqtt", "mqtt://u@broker", "--mqtt-password-file", "/nonexistent"}
            << "ortavix: --mqtt-password-file: не удаётся открыть";
    }
    void badOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile open(dir.filePath("open"));
        QVERIFY(open.open(QIODevice::WriteOnly));
        open.write("secret\n");
        open.close();
        arguments.replaceInStrings("OPEN", open.fileName());
        const ProgramRun run = runProgramWithoutDisplay(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith(message.toUtf8()), run.err.constData());
        QVERIFY(!run.err.contains("secret"));
    }
};

ORTAVIX_TEST(MqttServiceTest)
#include "mqtt_service_test.moc"
