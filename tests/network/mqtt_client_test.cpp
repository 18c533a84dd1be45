// The MQTT client on its own against the broker: what it keeps while it
// cannot send, and how it waits between tries.

#include "broker_process.h"
#include "network/mqtt_client.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

constexpr int WaitMs = 15000;

MqttClient::Settings settingsFor(int port, const QString &host = "127.0.0.1")
{
    MqttClient::Settings s;
    s.address = {false, "box", host, port};
    s.password = "right";
    s.clientId = "client-test";
    s.will = {"t/status", "offline", true};
    return s;
}

} // namespace

class MqttClientTest : public QObject
{
    Q_OBJECT
private slots:
    // Until it is connected a reading is replaced by the next on its topic,
    // and the retained state keeps only its last word, sent in first order.
    void keepsTheLastMessagePerTopicUntilConnected()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        Subscriber subscriber(broker);
        MqttClient client(settingsFor(broker.port()));
        client.publish({"t/status", "online", true});
        for (const char *reading : {"1", "2", "3"})
            client.publish({"t/input/1", reading, false});
        client.publish({"t/output/1", "0", true});
        client.publish({"t/output/1", "1", true});
        client.publish({"t/input/2", "x", false});
        // The subscriber is there before anything is sent.
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.last("t/input/2").has_value(), WaitMs);
        QStringList seen;
        for (const Subscriber::Message &m : subscriber.messages())
            seen << m.topic + u'=' + QString::fromUtf8(m.payload);
        QCOMPARE(seen,
                 QStringList({"t/status=online", "t/input/1=3", "t/output/1=1", "t/input/2=x"}));
        QVERIFY(client.isConnected());
    }

    void connectsByAddressOrName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("address") << "127.0.0.1";
        QTest::newRow("name") << "localhost";
    }
    void connectsByAddressOrName()
    {
        QFETCH(QString, host);
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        MqttClient client(settingsFor(broker.port(), host));
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), WaitMs);
        QCOMPARE(client.stateText(),
                 QString("MQTT: подключено к mqtt://%1:%2").arg(host).arg(broker.port()));
    }

    void waitsLongerAfterEachFailedTry()
    {
        MqttClient client(settingsFor(1)); // nobody listens on port 1

        QCOMPARE(client.retryDelayMs(), MqttClient::FirstRetryMs);
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(client.stateText().startsWith("MQTT: нет связи с брокером"),
                                 WaitMs);
        QCOMPARE(client.retryDelayMs(), 2 * MqttClient::FirstRetryMs);
        QTRY_COMPARE_WITH_TIMEOUT(client.retryDelayMs(), 4 * MqttClient::FirstRetryMs, WaitMs);
        QVERIFY(!client.isConnected());
    }
};

ORTAVIX_TEST(MqttClientTest)
#include "mqtt_client_test.moc"
