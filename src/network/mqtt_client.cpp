#include "network/mqtt_client.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <algorithm>
#include <csignal>
#include <poll.h>

namespace {

// Once per process, before the first client.
void initLibrary()
{
    static const bool done = [] {
        mosquitto_lib_init();
        // A write to a socket the broker closed must end in an error, not
        // end the program.
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

MqttClient::MqttClient(Settings settings, QObject *parent)
    : QObject(parent), m_settings(std::move(settings))
{
    initLibrary();
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &MqttClient::connectNow);
    // Pings are due only after a keepalive period without a message out, and
    // a missing answer shows after half as long again: a look every few
    // seconds is soon enough and wakes the program far less.
    m_keepalive.setInterval(KeepaliveSeconds * 1000 / 6);
    connect(&m_keepalive, &QTimer::timeout, this, [this] {
        if (!m_mosq)
            return;
        mosquitto_loop_misc(m_mosq);
        afterLibraryCall();
    });
    m_connectTimeout.setSingleShot(true);
    m_connectTimeout.setInterval(ConnectTimeoutMs);
    connect(&m_connectTimeout, &QTimer::timeout, this, [this] {
        if (!m_connected)
            connectionEnded();
    });
}

MqttClient::~MqttClient()
{
    stop(m_settings.will);
}

QString MqttClient::where() const
{
    const MqttAddress &a = m_settings.address;
    const QString host = a.host.contains(u':') ? u'[' + a.host + u']' : a.host;
    return QStringLiteral("%1://%2:%3").arg(a.tls ? "mqtts" : "mqtt", host).arg(a.port);
}

void MqttClient::setState(const QString &text)
{
    if (text == m_stateText)
        return;
    m_stateText = text;
    emit stateChanged(text);
}

void MqttClient::start()
{
    m_stopped = false;
    // From the event loop, so that whoever started it hears the first state.
    m_retry.start(0);
}

void MqttClient::connectNow()
{
    if (m_stopped)
        return;
    dropConnection();
    const QString &host = m_settings.address.host;
    if (!QHostAddress(host).isNull()) {
        m_targets = {host};
        m_nextTarget = 0;
        connectToNextAddress();
        return;
    }
    // libmosquitto would call getaddrinfo here and wait for the answer, as
    // long as a slow or missing DNS server takes: Qt asks on a thread of its
    // own. Every try asks again, so a moved broker is found.
    m_lookupId = QHostInfo::lookupHost(host, this, &MqttClient::hostLookedUp);
}

void MqttClient::hostLookedUp(const QHostInfo &info)
{
    m_lookupId = -1;
    if (m_stopped)
        return;
    m_targets.clear();
    m_nextTarget = 0;
    if (m_settings.address.tls) {
        // The certificate is checked against the name given to libmosquitto,
        // which then looks it up once more itself: an answer the resolver has
        // just given, and mostly still holds.
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
            m_targets << m_settings.address.host;
    } else {
        for (const QHostAddress &address : info.addresses())
            m_targets << address.toString();
    }
    if (m_targets.isEmpty()) {
        m_nameUnknown = true;
        connectionEnded();
        return;
    }
    connectToNextAddress();
}

void MqttClient::connectToNextAddress()
{
    const QString target = m_targets[m_nextTarget++];
    // A new instance for each try: nothing of a broken connection survives.
    m_mosq = mosquitto_new(m_settings.clientId.toUtf8().constData(), true, this);
    if (!m_mosq) {
        connectionEnded();
        return;
    }
    mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(m_mosq, &MqttClient::onConnect);
    const MqttAddress &a = m_settings.address;
    if (!a.user.isEmpty())
        mosquitto_username_pw_set(m_mosq, a.user.toUtf8().constData(),
                                  m_settings.password.isNull() ? nullptr
                                                               : m_settings.password.constData());
    const MqttMessage &will = m_settings.will;
    mosquitto_will_set(m_mosq, will.topic.toUtf8().constData(), int(will.payload.size()),
                       will.payload.constData(), 1, will.retained);
    if (a.tls) {
        int rc = MOSQ_ERR_SUCCESS;
        if (m_settings.caFile.isEmpty())
            rc = mosquitto_int_option(m_mosq, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
        else
            rc = mosquitto_tls_set(m_mosq, m_settings.caFile.toLocal8Bit().constData(), nullptr,
                                   nullptr, nullptr, nullptr);
        if (rc != MOSQ_ERR_SUCCESS) {
            m_caUnusable = true;
            connectionEnded();
            return;
        }
    }
    m_refusal = 0;
    m_justConnected = false;
    // Given an address, libmosquitto looks nothing up; the TCP connect and
    // the TLS handshake go on through the socket notifiers.
    const int rc =
        mosquitto_connect_async(m_mosq, target.toUtf8().constData(), a.port, KeepaliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS || mosquitto_socket(m_mosq) < 0) {
        connectionEnded();
        return;
    }
    watchSocket();
    m_connectTimeout.start();
    m_keepalive.start();
    afterLibraryCall();
}

void MqttClient::watchSocket()
{
    const int fd = mosquitto_socket(m_mosq);
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &MqttClient::socketActivity);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &MqttClient::socketActivity);
}

void MqttClient::socketActivity()
{
    if (!m_mosq)
        return;
    // Reading also moves a TLS handshake on, which may wait for either side.
    int rc = mosquitto_loop_read(m_mosq, 1);
    if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq))
        rc = mosquitto_loop_write(m_mosq, 1);
    if (rc == MOSQ_ERR_TLS)
        m_tlsFailed = true;
    afterLibraryCall();
}

void MqttClient::onConnect(struct mosquitto *, void *self, int code)
{
    // Only noted here: libmosquitto is in the middle of a read.
    auto *client = static_cast<MqttClient *>(self);
    if (code == 0)
        client->m_justConnected = true;
    else
        client->m_refusal = code;
}

void MqttClient::afterLibraryCall()
{
    if (!m_mosq)
        return;
    if (mosquitto_socket(m_mosq) < 0) {
        connectionEnded();
        return;
    }
    if (m_justConnected) {
        m_justConnected = false;
        m_connected = true;
        m_delayMs = FirstRetryMs;
        m_connectTimeout.stop();
        m_refusalSaid = false;
        setState(QStringLiteral("MQTT: подключено к %1").arg(where()));
        sendKept();
    }
    if (m_writeNotifier)
        m_writeNotifier->setEnabled(mosquitto_want_write(m_mosq));
}

void MqttClient::connectionEnded()
{
    const int refusal = m_refusal;
    const bool tlsFailed = m_tlsFailed;
    const bool nameUnknown = m_nameUnknown;
    const bool caUnusable = m_caUnusable;
    const bool wasConnected = m_connected;
    m_tlsFailed = m_nameUnknown = m_caUnusable = false;
    dropConnection();
    if (m_stopped)
        return;
    // A name with an address that does not answer ("localhost" as ::1 with
    // the broker on 127.0.0.1): the next one at once, in the same try.
    if (!wasConnected && refusal == 0 && !tlsFailed && !caUnusable &&
        m_nextTarget < m_targets.size()) {
        connectToNextAddress();
        return;
    }
    const QString retries = QStringLiteral("; новые попытки, реже и реже, до раза в минуту");
    // One text per cause, so that each try of the same fault says nothing new.
    if (caUnusable)
        setState(QStringLiteral("MQTT: %1: не удаётся взять сертификаты CA %2")
                     .arg(where(), m_settings.caFile) +
                 retries);
    else if (nameUnknown)
        setState(QStringLiteral("MQTT: нет связи с брокером %1: имя не найдено").arg(where()) +
                 retries);
    else if (tlsFailed)
        setState(
            QStringLiteral("MQTT: брокер %1: TLS не удался (сертификат не принят?)").arg(where()) +
            retries);
    else if (refusal == 4 || refusal == 5)
        setState(QStringLiteral("MQTT: брокер %1 не принял имя или пароль").arg(where()) + retries);
    else if (refusal != 0)
        setState(QStringLiteral("MQTT: брокер %1 отказал, код %2").arg(where()).arg(refusal) +
                 retries);
    else
        setState(QStringLiteral("MQTT: нет связи с брокером %1").arg(where()) + retries);
    m_retry.start(m_delayMs);
    m_delayMs = std::min(m_delayMs * 2, LastRetryMs);
}

void MqttClient::dropConnection()
{
    m_connected = false;
    m_keepalive.stop();
    m_connectTimeout.stop();
    for (QSocketNotifier *n : {m_readNotifier, m_writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater(); // may be the one whose signal runs now
        }
    }
    m_readNotifier = m_writeNotifier = nullptr;
    if (m_mosq) {
        mosquitto_destroy(m_mosq);
        m_mosq = nullptr;
    }
}

void MqttClient::publish(const MqttMessage &message)
{
    const auto found = m_keptIndex.constFind(message.topic);
    std::size_t index = 0;
    if (found != m_keptIndex.cend()) {
        index = *found;
        m_kept[index] = message;
    } else {
        index = m_kept.size();
        m_keptIndex.insert(message.topic, index);
        m_kept.push_back(message);
        m_waiting.push_back(false);
    }
    m_waiting[index] = true;
    if (!m_connected)
        return;
    if (sendOrKeep(m_kept[index])) {
        m_waiting[index] = false;
        if (!message.retained)
            m_kept[index].payload.clear();
    }
    afterLibraryCall();
}

bool MqttClient::sendOrKeep(const MqttMessage &message)
{
    const QByteArray topic = message.topic.toUtf8();
    const int rc =
        mosquitto_publish(m_mosq, nullptr, topic.constData(), int(message.payload.size()),
                          message.payload.constData(), 0, message.retained);
    if (rc == MOSQ_ERR_SUCCESS)
        return true;
    // Kept for the next connection, which the socket's end starts.
    if (rc == MOSQ_ERR_NO_CONN || rc == MOSQ_ERR_CONN_LOST)
        return false;
    ++m_refusedMessages;
    if (!m_refusalSaid) {
        m_refusalSaid = true;
        setState(QStringLiteral("MQTT: подключено к %1, но сообщение в тему «%2» не отправлено: %3")
                     .arg(where(), message.topic, QString::fromUtf8(mosquitto_strerror(rc))));
    }
    return true;
}

void MqttClient::sendKept()
{
    for (std::size_t i = 0; i < m_kept.size() && m_connected; ++i) {
        MqttMessage &m = m_kept[i];
        if (!m.retained && !m_waiting[i])
            continue;
        if (!sendOrKeep(m))
            return;
        m_waiting[i] = false;
        if (!m.retained)
            m.payload.clear();
    }
}

void MqttClient::stop(const MqttMessage &farewell)
{
    if (m_stopped)
        return;
    m_stopped = true;
    m_retry.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    if (m_mosq && m_connected) {
        mosquitto_publish(m_mosq, nullptr, farewell.topic.toUtf8().constData(),
                          int(farewell.payload.size()), farewell.payload.constData(), 1,
                          farewell.retained);
        mosquitto_disconnect(m_mosq);
        // The last bytes out, a second at most: the program is ending.
        for (int i = 0; i < 20 && mosquitto_socket(m_mosq) >= 0 && mosquitto_want_write(m_mosq);
             ++i) {
            pollfd p{mosquitto_socket(m_mosq), POLLOUT, 0};
            if (::poll(&p, 1, 50) > 0)
                mosquitto_loop_write(m_mosq, 1);
        }
    }
    dropConnection();
}
