// The desktop program publishing: its live values and the readings window's
// units reach the broker, and the broker's state shows in the status bar.

#include "app/desktop_mqtt.h"
#include "app/main_window.h"
#include "broker_process.h"
#include "core/live_values.h"
#include "engine/engine.h"
#include "supervision/alarms_window.h"
#include "support/fake_serial_service.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
constexpr int WaitMs = 15000;

std::optional<MqttSetup> setupFor(const BrokerProcess &broker, const QString &dir)
{
    const QString password = writeSecretFile(dir, "pw", "right\n");
    MqttOptions options;
    const QStringList args{"--mqtt", broker.url(), "--mqtt-password-file", password};
    if (readOptions(args, mqttOptionRows(options), UnknownWords::Refused))
        return std::nullopt;
    QString error;
    return mqttSetupFrom(options, QString(), error);
}

QByteArray payload(const std::optional<Subscriber::Message> &m)
{
    return m ? m->payload : QByteArray("(none)");
}
} // namespace

class MqttDesktopTest : public QObject
{
    Q_OBJECT
private slots:
    void publishesAndShowsTheBrokerState()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        TestProgram t;
        std::optional<MqttSetup> setup = setupFor(broker, t.dir());
        QVERIFY(setup);
        Subscriber subscriber(broker);
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        const MqttPublishing publishing = startDesktopMqtt(t.program(), std::move(*setup), false);
        const auto *panel = t.mainWindow().findChild<QLabel *>("mqttStatusPanel");
        QVERIFY(panel);
        QTRY_VERIFY_WITH_TIMEOUT(panel->text().startsWith("MQTT: подключено к mqtt://127.0.0.1:"),
                                 WaitMs);

        // No port chosen at start: the emulation's topics. Nothing runs, so
        // nothing is live: the outputs go out, no reading does.
        t.live().outputOn[3] = 1;
        t.live().readings[1] = 12.5;
        t.clock->advanceMs(1000);
        t.engine().endTick();
        QTRY_COMPARE_WITH_TIMEOUT(payload(subscriber.last("ortavix/emulation/output/3")),
                                  QByteArray("1"), WaitMs);
        QCOMPARE(payload(subscriber.last("ortavix/emulation/live")), QByteArray("false"));
        QVERIFY(!subscriber.last("ortavix/emulation/input/1").has_value());

        // The emulation on (its first tick far off, so the values set here
        // stay) with every voltage fresh: live.
        t.live().voltageFresh.fill(true);
        t.engine().emulationTimer()->start(3600 * 1000);
        t.engine().endTick();
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.last("ortavix/emulation/input/1").has_value(), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(payload(subscriber.last("ortavix/emulation/live")),
                                  QByteArray("true"), WaitMs);
        const QJsonObject input =
            QJsonDocument::fromJson(subscriber.last("ortavix/emulation/input/1")->payload).object();
        QCOMPARE(input["value"].toDouble(), 12.5);
        QCOMPARE(input["unit"].toString(), QString("В")); // a first run's
        // The program's clock, a second on, in local time with its offset.
        const QString time = input["time"].toString();
        QCOMPARE(time.left(19), QString("2026-12-15T12:34:57"));
        QCOMPARE(QDateTime::fromString(time, Qt::ISODate), t.clock->now());
        // The alarms window's check box is what says whether the alarm is on:
        // unchecked at a first run.
        QVERIFY(!t.program().windows.alarmsWindow->alarmSoundBox(1)->isChecked());
        QCOMPARE(input["alarm"].toString(), QString("off"));
        QTRY_COMPARE_WITH_TIMEOUT(payload(subscriber.last("ortavix/emulation/output/3")),
                                  QByteArray("1"), WaitMs);

        broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(panel->text().startsWith("MQTT: нет связи с брокером"), WaitMs);
    }

    // "Выход" with a port open switches the outputs off; without one the box
    // is left as it is. Either way the program says so, then "offline".
    void exitPublishesTheOutputsAsItLeavesThem_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QByteArray>("output3");
        QTest::newRow("port open") << true << QByteArray("0");
        QTest::newRow("no port") << false << QByteArray("1");
    }
    void exitPublishesTheOutputsAsItLeavesThem()
    {
        QFETCH(bool, portOpen);
        QFETCH(QByteArray, output3);
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        TestProgram t;
        std::optional<MqttSetup> setup = setupFor(broker, t.dir());
        QVERIFY(setup);
        Subscriber subscriber(broker);
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        const MqttPublishing publishing = startDesktopMqtt(t.program(), std::move(*setup), false);
        if (portOpen)
            t.fakePort->open("COM1", 9600);
        t.live().outputOn[3] = 1;
        t.engine().endTick();
        QTRY_COMPARE_WITH_TIMEOUT(payload(subscriber.last("ortavix/emulation/output/3")),
                                  QByteArray("1"), WaitMs);

        QTest::mouseClick(t.mainWindow().exitButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(payload(subscriber.last("ortavix/emulation/status")),
                                  QByteArray("offline"), WaitMs);
        QCOMPARE(payload(subscriber.last("ortavix/emulation/output/3")), output3);
        QCOMPARE(t.fakePort->isOpen(), false);
    }
};

ORTAVIX_TEST(MqttDesktopTest)
#include "mqtt_desktop_test.moc"
