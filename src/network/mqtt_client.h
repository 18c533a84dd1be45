#pragma once

#include "network/mqtt_messages.h"
#include "network/mqtt_options.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

struct mosquitto;
class QHostInfo;
class QSocketNotifier;

// A connection to an MQTT broker that only publishes, run on the event loop
// of the thread that made it: libmosquitto's socket is watched with socket
// notifiers and its keepalive is kept on a timer, so no second thread and no
// wait ever holds up a tick. A broker's name is looked up by Qt's resolver
// off this thread before each try; a name that does not resolve is a broker
// out of reach. The connection is made again after any loss, with delays
// that double from one second up to a minute.
//
// While the broker is away at most the last message per topic is kept. Each
// retained message is kept for good and sent again at every connect, in the
// order first given, so a broker that restarted without its store learns
// the whole state again. A message libmosquitto refuses (no memory, too
// large, a topic it does not take, ...) is counted and said once per
// connection in the state text; a retained one is still sent again at the
// next connect.
class MqttClient final : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        MqttAddress address;
        QByteArray password; // with address.user
        QString caFile;      // empty: the system's CAs
        QString clientId;
        MqttMessage will; // what the broker says for us when we vanish
    };
    explicit MqttClient(Settings settings, QObject *parent = nullptr);
    ~MqttClient() override; // a clean stop()

    // Connects once the event loop runs, and keeps connecting.
    void start();
    void publish(const MqttMessage &message);
    // Sends the farewell (retained) when connected, says goodbye to the
    // broker so that it keeps the will to itself, and stops trying. Waits
    // at most a second for the bytes to leave.
    void stop(const MqttMessage &farewell);

    bool isConnected() const { return m_connected; }
    // How it stands, in the user's words; stateChanged() when it changes.
    QString stateText() const { return m_stateText; }
    // Delay before the next try, for the tests of the backoff.
    int retryDelayMs() const { return m_delayMs; }
    // Messages libmosquitto refused since the start.
    quint64 refusedMessages() const { return m_refusedMessages; }

    static constexpr int FirstRetryMs = 1000;
    static constexpr int LastRetryMs = 60000;
    static constexpr int KeepaliveSeconds = 30;
    static constexpr int ConnectTimeoutMs = 10000;

signals:
    void stateChanged(const QString &text);

private:
    static void onConnect(struct mosquitto *, void *self, int code);
    void connectNow();
    void hostLookedUp(const QHostInfo &info);
    void connectToNextAddress();
    void watchSocket();
    void socketActivity();
    void afterLibraryCall();
    void connectionEnded();
    void dropConnection();
    // False when the message is still to be sent: the connection was lost.
    bool sendOrKeep(const MqttMessage &message);
    void sendKept();
    void setState(const QString &text);
    QString where() const;

    Settings m_settings;
    struct mosquitto *m_mosq = nullptr;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QTimer m_retry;
    QTimer m_keepalive;
    QTimer m_connectTimeout;
    int m_delayMs = FirstRetryMs;
    int m_lookupId = -1; // a name lookup under way
    bool m_nameUnknown = false;
    // What this try connects to, in turn until one answers: the looked-up
    // addresses, or the name itself for TLS, which checks the certificate
    // against the name libmosquitto is given.
    QStringList m_targets;
    qsizetype m_nextTarget = 0;
    bool m_connected = false;
    bool m_justConnected = false;
    int m_refusal = 0; // the broker's answer to our last CONNECT, 0 when none
    bool m_tlsFailed = false;
    bool m_caUnusable = false; // the CA file would not load
    bool m_stopped = false;
    quint64 m_refusedMessages = 0;
    bool m_refusalSaid = false; // in this connection
    QString m_stateText;
    // Kept messages by topic, in the order first given; a sent reading's
    // entry is emptied, a retained one stays.
    std::vector<MqttMessage> m_kept;
    std::vector<bool> m_waiting;
    QHash<QString, std::size_t> m_keptIndex;
};
