// The HTTP server against the least a server can do, on this machine:
//  1. requests a second of /api/now from our server (libmicrohttpd on its
//     thread, the text made on this one), and from a bare QTcpServer on this
//     event loop that answers every request head with one fixed reply, asked
//     by keep-alive clients on a thread of their own; and their ratio;
//  2. the service's share of a core polling a simulated box with recording
//     on, without --http, and with it and a Prometheus-style scrape of
//     /metrics every second, in turns of the same length; and their ratio
//     (aim: at most a tenth more).
//   bench_http [SECONDS PER TURN (10)] [TURNS EACH WAY (2)]

#include "core/live_values.h"
#include "network/http_server.h"
#include "platform/clock.h"
#include "service_files.h"
#include "service_run.h"
#include "support/boxsim_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int WarmUpMs = 3000;
constexpr int Connections = 8;

// Answers each request head with the same reply: what any server must at
// least do.
class BareServer final : public QTcpServer
{
public:
    QByteArray reply;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                buffer->remove(0, end + 4);
                socket->write(reply);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// Keep-alive clients asking one path as fast as they are answered, on the
// thread they are made on, for `ms`; the answers counted.
qint64 askFor(quint16 port, const QByteArray &path, int ms)
{
    std::atomic<qint64> answered{0};
    QThread thread;
    QObject::connect(&thread, &QThread::started, [&] {
        auto *sockets = new std::vector<std::unique_ptr<QTcpSocket>>;
        const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
        for (int i = 0; i < Connections; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *s = socket.get();
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(s, &QTcpSocket::connected, s, [s, request] { s->write(request); });
            QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer, request, &answered] {
                *buffer += s->readAll();
                for (;;) {
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    const qsizetype at = buffer->indexOf("Content-Length: ");
                    const qsizetype length =
                        buffer->mid(at + 16, buffer->indexOf("\r\n", at) - at - 16).toLongLong();
                    if (buffer->size() < end + 4 + length)
                        return;
                    buffer->remove(0, end + 4 + length);
                    ++answered;
                    s->write(request);
                }
            });
            s->connectToHost(QStringLiteral("127.0.0.1"), port);
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            sockets->push_back(std::move(socket));
        }
        QTimer::singleShot(ms, [sockets] {
            delete sockets;
            QThread::currentThread()->quit();
        });
    });
    QEventLoop serving; // the servers' loop runs meanwhile
    QObject::connect(&thread, &QThread::finished, &serving, &QEventLoop::quit);
    thread.start();
    serving.exec();
    thread.wait();
    return answered;
}

void compareRequestRates(int seconds)
{
    LiveValues live;
    LiveSnapshot &snapshot = live.snapshot;
    snapshot.time = QDateTime::currentDateTime();
    snapshot.linkStatus = QStringLiteral("Идёт обмен");
    snapshot.readingsLive = true;
    for (int k = 1; k <= ChannelCount; ++k)
        snapshot.inputs[k] = {.volts = 0,
                              .value = 12.5,
                              .unit = QStringLiteral("°C"),
                              .alarm = Extreme::NotChecked,
                              .alarmOn = true};
    snapshot.replies = 1000;
    snapshot.logLines = 100;
    SystemClock clock;
    HttpServer ours;
    ours.listen(QHostAddress::LocalHost);
    ours.serve({.live = &live, .clock = &clock, .directory = {}, .token = {}});
    BareServer bare;
    bare.listen(QHostAddress::LocalHost);
    // The same bytes as ours sends, so that only the work differs.
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), ours.serverPort());
    probe.waitForConnected();
    probe.write("GET /api/now HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    while (probe.state() == QAbstractSocket::ConnectedState)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    bare.reply = probe.readAll().replace("Connection: close", "Connection: keep-alive");

    const int ms = seconds * 1000;
    const double oursRate = double(askFor(ours.serverPort(), "/api/now", ms)) / seconds;
    const double bareRate = double(askFor(bare.serverPort(), "/api/now", ms)) / seconds;
    std::printf("/api/now, %d keep-alive clients: ours %.0f requests/s, bare QTcpServer %.0f "
                "requests/s: ratio %.3f\n",
                Connections, oursRate, bareRate, bareRate > 0 ? oursRate / bareRate : 0.0);
}

// One turn: the service's share of a core over `seconds`, with or without
// the server and its scrape.
double serviceTurn(bool scraped, int seconds)
{
    BoxSimProcess box({"--latency-ms", "3"});
    if (box.start().isEmpty()) {
        std::fprintf(stderr, "boxsim did not start: %s\n", qPrintable(box.failure()));
        return -1;
    }
    QTemporaryDir dir;
    writeWholeFile(dir.filePath(QStringLiteral("Ortavix.dat")), settingsWithRecording(10));
    QProcess service;
    startService(service, box.devicePath(), dir.path(),
                 scraped ? QStringList{"--http", "0"} : QStringList());
    if (!service.waitForStarted())
        return -1;
    runEventLoopFor(WarmUpMs);
    quint16 port = 0;
    if (scraped) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("HTTP: http://127\\.0\\.0\\.1:(\\d+)/"))
                .match(QString::fromUtf8(service.readAllStandardError()));
        port = quint16(m.captured(1).toUInt());
        if (port == 0) {
            std::fprintf(stderr, "the service did not say its port\n");
            return -1;
        }
    }
    QTimer scrape;
    int scrapes = 0;
    QObject::connect(&scrape, &QTimer::timeout, [&] {
        // As Prometheus does: a new connection each time.
        auto *socket = new QTcpSocket;
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket] {
            socket->write("GET /metrics HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, &scrapes] {
            scrapes += socket->readAll().startsWith("HTTP/1.1 200 ");
            socket->deleteLater();
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
    });
    const double start = cpuSecondsOf(service.processId());
    QElapsedTimer wall;
    wall.start();
    if (scraped)
        scrape.start(1000);
    runEventLoopFor(qint64(seconds) * 1000);
    scrape.stop();
    const double share =
        100.0 * (cpuSecondsOf(service.processId()) - start) / (double(wall.elapsed()) / 1000.0);
    ::kill(pid_t(service.processId()), SIGTERM);
    service.waitForFinished();
    if (scraped && scrapes < seconds - 1) {
        std::fprintf(stderr, "only %d scrapes of %d answered\n", scrapes, seconds);
        return -1;
    }
    return share;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    const int turns = argc > 2 ? std::max(1, atoi(argv[2])) : 2;
    compareRequestRates(std::min(seconds, 5));
    // Turns in alternation, so that a machine that gets busier or quieter
    // weighs on both alike.
    double off = 0, on = 0;
    for (int t = 0; t < turns; ++t) {
        const double a = serviceTurn(false, seconds);
        const double b = serviceTurn(true, seconds);
        if (a < 0 || b < 0)
            return 1;
        std::printf("turn %d: without --http %.2f %% of a core, scraped every second %.2f %%\n",
                    t + 1, a, b);
        off += a;
        on += b;
    }
    off /= turns;
    on /= turns;
    std::printf("service CPU: without --http %.2f %%, scraped every second %.2f %%: ratio %.3f "
                "(aim <= 1.10: %s)\n",
                off, on, off > 0 ? on / off : 0.0, off > 0 && on / off <= 1.10 ? "met" : "NOT met");
    return 0;
}
