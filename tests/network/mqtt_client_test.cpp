// The MQTT client on its own against the broker: what it keeps while it
// cannot send, and how it waits between tries.

#include "broker_process.h"
#include "network/mqtt_client.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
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

    // A message libmosquitto refuses (here a topic with a wildcard) is
    // counted and said once; the others still go out, and a refused retained
    // one is tried again at the next connect.
    void saysARefusedMessageOnce()
    {
        BrokerProcess broker;
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        Subscriber subscriber(broker);
        QTRY_VERIFY_WITH_TIMEOUT(broker.log().contains("Sending SUBACK"), WaitMs);
        MqttClient client(settingsFor(broker.port()));
        QSignalSpy said(&client, &MqttClient::stateChanged);
        client.publish({"t/+/bad", "kept", true});
        client.start();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), WaitMs);
        client.publish({"t/#", "1", false});
        client.publish({"t/input/1", "2", false});
        QTRY_VERIFY_WITH_TIMEOUT(subscriber.last("t/input/1").has_value(), WaitMs);
        QCOMPARE(client.refusedMessages(), 2u);
        QCOMPARE(said.count(), 2); // connected, then the refusal
        QVERIFY2(client.stateText().startsWith(
                     QString("MQTT: подключено к mqtt://127.0.0.1:%1, но сообщение в тему "
                             "«t/+/bad» не отправлено: ")
                         .arg(broker.port())),
                 qPrintable(client.stateText()));

        broker.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!client.isConnected(), WaitMs);
        QVERIFY2(broker.start(), qPrintable(broker.failure()));
        QTRY_VERIFY_WITH_TIMEOUT(client.refusedMessages() == 3u, WaitMs);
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

    // The same fault at every try is said once: the status bar and the
    // service's log hear of a change, not of each try.
    void saysAFaultOnceAcrossTries_data()
    {
        QTest::addColumn<bool>("unusableCa");
        QTest::addColumn<QString>("state");
        QTest::newRow("nobody listens") << false << "MQTT: нет связи с брокером mqtt://127.0.0.1:1";
        QTest::newRow("a CA file gone since the start")
            << true << "MQTT: mqtts://127.0.0.1:1: не удаётся взять сертификаты CA";
    }
    void saysAFaultOnceAcrossTries()
    {
        QFETCH(bool, unusableCa);
        QFETCH(QString, state);
        QTemporaryDir dir;
        MqttClient::Settings settings = settingsFor(1); // nobody listens on port 1
        if (unusableCa) {
            settings.address.tls = true;
            settings.caFile = dir.filePath("gone.pem");
        }
        MqttClient client(settings);
        QSignalSpy said(&client, &MqttClient::stateChanged);
        client.start();
        // Two tries have failed once the next waits four times the first.
        QTRY_COMPARE_WITH_TIMEOUT(client.retryDelayMs(), 4 * MqttClient::FirstRetryMs, WaitMs);
        QCOMPARE(said.count(), 1);
        QVERIFY2(said.at(0).at(0).toString().startsWith(state), qPrintable(client.stateText()));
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
