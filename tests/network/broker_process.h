#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Debian's mosquitto as a child process on a free loopback port, with its own
// configuration and password file in a temporary directory: one user
// ("box", password "right"), no anonymous clients, no store on disk, so a
// restart forgets every retained message.
class BrokerProcess
{
public:
    explicit BrokerProcess(bool tls = false);
    ~BrokerProcess();
    BrokerProcess(const BrokerProcess &) = delete;
    BrokerProcess &operator=(const BrokerProcess &) = delete;

    // Starts it (again, on the same port) and waits until it listens. False
    // with failure() saying why.
    bool start();
    void stop();
    QString failure() const { return m_failure; }

    int port() const { return m_port; }
    QString url(const QString &user = QStringLiteral("box"),
                const QString &host = QStringLiteral("127.0.0.1")) const;
    QString caFile() const { return m_dir.filePath("ca.pem"); }
    QString dir() const { return m_dir.path(); }
    // The broker's log so far.
    QString log();

private:
    bool makeCertificates();

    bool m_tls;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    QString m_log;
    QString m_failure;
};

// mosquitto_sub on every topic, as user box.
class Subscriber
{
public:
    struct Message {
        bool retained;
        QString topic;
        QByteArray payload;
    };
    explicit Subscriber(const BrokerProcess &broker);
    ~Subscriber();

    QList<Message> messages();
    // The payloads on the topic so far, in order.
    QList<QByteArray> payloads(const QString &topic);
    // The last message on the topic, or none.
    std::optional<Message> last(const QString &topic);

private:
    QProcess m_process;
    QByteArray m_pending;
    QList<Message> m_messages;
};

// A file holding `text` that only its owner may read.
QString writeSecretFile(const QString &dir, const QString &name, const QByteArray &text);
