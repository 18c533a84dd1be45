/*
 * Runs a real MQTT broker and a listening client as child processes for tests. The first start()
 * picks a port and writes the password file, optional certificates and configuration into the
 * temporary directory; later starts reuse them, so clients can reconnect to the same address.
 * Readiness is read from the broker's own log output, and failed steps leave their text in
 * m_failure. A Subscriber takes its port and TLS choice from a broker, so start the broker first;
 * its query methods all go through messages(), which parses the client's output.
 */
#include "broker_process.h"

#include <QDeadlineTimer>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// In milliseconds, for each wait on its own, so a first start() with TLS can take several times
// this.
constexpr int WaitMs = 10000;

// A loopback port nobody listens on now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    int port = 0;
    // Port 0 in the zeroed address makes the kernel choose a free port, and getsockname() reads
    // back which one. If either call fails the result stays 0.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

bool run(const QString &program, const QStringList &arguments, const QString &dir, QString &failure)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // waitForFinished() is also false when the program could not be started; the failure text then
    // has nothing after the colon.
    if (!p.waitForFinished(WaitMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        failure = program + ": " + QString::fromUtf8(p.readAll());
        return false;
    }
    return true;
}

} // namespace

QString writeSecretFile(const QString &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Narrowed while the file is still empty, before the text goes in.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(text);
    return path;
}

BrokerProcess::BrokerProcess(bool tls) : m_tls(tls)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
}

BrokerProcess::~BrokerProcess()
{
    stop();
}

bool BrokerProcess::makeCertificates()
{
    // A CA of our own and a server certificate for 127.0.0.1 that it signed.
    const QString dir = m_dir.path();
    // Shared by both key requests. With -nodes the keys are stored unencrypted, so no tool stops
    // to ask for a passphrase.
    const QStringList ec{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(m_dir.filePath("server.ext"));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1\n");
    // Closed here to flush the text, since openssl reads the file by name below.
    ext.close();
    // The order matters: the last step signs server.csr with the ca.key made by the first, and &&
    // stops at the first failure. The bare file names resolve because run() works in dir.
    return run("openssl",
               QStringList{"req", "-x509"} + ec +
                   QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Test CA",
                               "-days", "2"},
               dir, m_failure) &&
           run("openssl",
               QStringList{"req"} + ec +
                   QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj",
                               "/CN=127.0.0.1"},
               dir, m_failure) &&
           run("openssl",
               {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
               dir, m_failure);
}

bool BrokerProcess::start()
{
    // Port 0 means nothing has been set up yet.
    if (m_port == 0) {
        m_port = freePort();
        if (!run("mosquitto_passwd", {"-b", "-c", "passwd", "box", "right"}, m_dir.path(),
                 m_failure))
            return false;
        if (m_tls && !makeCertificates())
            return false;
        QByteArray config = "listener " + QByteArray::number(m_port) +
                            " 127.0.0.1\n"
                            "allow_anonymous false\n"
                            "password_file " +
                            m_dir.filePath("passwd").toUtf8() +
                            "\n"
                            "persistence false\n"
                            "log_dest stderr\n"
                            "log_type all\n";
        if (m_tls)
            config += "cafile " + caFile().toUtf8() + "\ncertfile " +
                      m_dir.filePath("server.pem").toUtf8() + "\nkeyfile " +
                      m_dir.filePath("server.key").toUtf8() + "\n";
        // As root it would change to a user that cannot read this directory.
        if (::getuid() == 0)
            config += "user root\n";
        QFile f(m_dir.filePath("mosquitto.conf"));
        f.open(QIODevice::WriteOnly);
        // Leaving this block destroys f, which closes the file, so the configuration is written
        // out before mosquitto reads it.
        f.write(config);
    }
    // A " running" line kept from an earlier run would end the wait below at once.
    m_log.clear();
    m_process.start("/usr/sbin/mosquitto", {"-c", m_dir.filePath("mosquitto.conf")});
    QDeadlineTimer deadline(WaitMs);
    while (!log().contains(" running")) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_failure = "mosquitto did not start: " + m_log;
            return false;
        }
        // Takes in output without an event loop, in short slices so that an exit or the deadline
        // is noticed.
        m_process.waitForReadyRead(100);
    }
    return true;
}

void BrokerProcess::stop()
{
    // Makes a second call harmless, as when the destructor follows an explicit stop().
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(WaitMs)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

QString BrokerProcess::url(const QString &user, const QString &host) const
{
    return QStringLiteral("%1://%2@%3:%4").arg(m_tls ? "mqtts" : "mqtt", user, host).arg(m_port);
}

QString BrokerProcess::log()
{
    m_log += QString::fromUtf8(m_process.readAll());
    return m_log;
}

Subscriber::Subscriber(const BrokerProcess &broker)
{
    QStringList arguments{"-h", "127.0.0.1", "-p", QString::number(broker.port()),
                          "-u", "box",       "-P", "right",
                          "-t", "#",         "-F", "%r %t %p"};
    // The URL scheme is how the broker's TLS setting is seen from here.
    if (broker.url().startsWith("mqtts"))
        arguments << "--cafile" << broker.caFile();
    m_process.start("mosquitto_sub", arguments);
}

Subscriber::~Subscriber()
{
    m_process.kill();
    m_process.waitForFinished();
}

// Takes what has arrived without waiting and returns everything since construction. An unfinished
// line stays in m_pending for the next call.
QList<Subscriber::Message> Subscriber::messages()
{
    m_pending += m_process.readAllStandardOutput();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        // The flag is one character and a space, so the topic starts at 2. For "1 a/b 5 V" the
        // space is at 5, giving retained, topic "a/b" and payload "5 V"; later spaces stay in the
        // payload.
        const qsizetype space = line.indexOf(' ', 2);
        if (space < 0)
            continue;
        m_messages.append(
            {line.startsWith('1'), QString::fromUtf8(line.mid(2, space - 2)), line.mid(space + 1)});
    }
    return m_messages;
}

QList<QByteArray> Subscriber::payloads(const QString &topic)
{
    QList<QByteArray> out;
    for (const Message &m : messages())
        if (m.topic == topic)
            out.append(m.payload);
    return out;
}

std::optional<Subscriber::Message> Subscriber::last(const QString &topic)
{
    // Held in one local list because both iterators must come from the same object, and messages()
    // returns a new one each time.
    const QList<Message> all = messages();
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        if (it->topic == topic)
            return *it;
    return std::nullopt;
}
