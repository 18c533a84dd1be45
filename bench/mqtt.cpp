// The service (`ortavix --headless`) polling a simulated box at 9600 Bd line
// speed with recording on, without MQTT and publishing to a local mosquitto,
// in turns of the same length: its share of a core each way and their ratio
// (aim: publishing costs at most a tenth more). While it publishes, a
// subscriber in this process takes every input/1 message and measures the time
// from the second the message's reading belongs to (the reading is due at its
// start) to its arrival: median and worst.
//   bench_mqtt [SECONDS PER TURN (10)] [TURNS EACH WAY (2)]

#include "network/broker_process.h"
#include "service_files.h"
#include "service_run.h"
#include "support/boxsim_process.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <mosquitto.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int WarmUpMs = 3000;

// Arrival minus the start of the message's second, in ms, for every message;
// on libmosquitto's own thread.
struct Latencies {
    QMutex mutex;
    bool taking = false; // only while a turn is measured, not while it starts
    std::vector<double> ms;
};

void onMessage(struct mosquitto *, void *data, const struct mosquitto_message *m)
{
    const qint64 arrived = QDateTime::currentMSecsSinceEpoch();
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray(static_cast<const char *>(m->payload), m->payloadlen))
            .object();
    const QDateTime second =
        QDateTime::fromString(o.value("time").toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!second.isValid())
        return;
    auto *latencies = static_cast<Latencies *>(data);
    QMutexLocker lock(&latencies->mutex);
    if (latencies->taking)
        latencies->ms.push_back(double(arrived - second.toMSecsSinceEpoch()));
}

// One turn: the share of a core the service took over `seconds`.
double serviceTurn(const QStringList &mqtt, int seconds, Latencies &latencies)
{
    BoxSimProcess box({"--latency-ms", "3"});
    if (box.start().isEmpty()) {
        std::fprintf(stderr, "boxsim did not start: %s\n", qPrintable(box.failure()));
        return -1;
    }
    QTemporaryDir dir;
    writeWholeFile(dir.filePath(QStringLiteral("Ortavix.dat")), settingsWithRecording(10));
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    startService(service, box.devicePath(), dir.path(), mqtt);
    if (!service.waitForStarted())
        return -1;
    runEventLoopFor(WarmUpMs);
    const double start = cpuSecondsOf(service.processId());
    QElapsedTimer wall;
    wall.start();
    const auto take = [&latencies](bool on) {
        QMutexLocker lock(&latencies.mutex);
        latencies.taking = on;
    };
    take(true);
    runEventLoopFor(qint64(seconds) * 1000);
    take(false);
    const double share =
        100.0 * (cpuSecondsOf(service.processId()) - start) / (double(wall.elapsed()) / 1000.0);
    ::kill(pid_t(service.processId()), SIGTERM);
    service.waitForFinished();
    return share;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(2, atoi(argv[1])) : 10;
    const int turns = argc > 2 ? std::max(1, atoi(argv[2])) : 2;

    BrokerProcess broker;
    if (!broker.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(broker.failure()));
        return 1;
    }
    const QString password = writeSecretFile(broker.dir(), "pw", "right\n");
    const QStringList publishing{"--mqtt",       broker.url(), "--mqtt-password-file", password,
                                 "--mqtt-topic", "bench/box",  "--mqtt-homeassistant"};

    mosquitto_lib_init();
    Latencies latencies;
    struct mosquitto *subscriber = mosquitto_new(nullptr, true, &latencies);
    mosquitto_username_pw_set(subscriber, "box", "right");
    mosquitto_message_callback_set(subscriber, &onMessage);
    if (mosquitto_connect(subscriber, "127.0.0.1", broker.port(), 30) != MOSQ_ERR_SUCCESS ||
        mosquitto_subscribe(subscriber, nullptr, "bench/box/input/1", 0) != MOSQ_ERR_SUCCESS ||
        mosquitto_loop_start(subscriber) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "the subscriber could not connect\n");
        return 1;
    }

    // Turns in alternation, so that a machine that gets busier or quieter
    // weighs on both alike.
    double off = 0, on = 0;
    for (int t = 0; t < turns; ++t) {
        const double a = serviceTurn({}, seconds, latencies);
        const double b = serviceTurn(publishing, seconds, latencies);
        if (a < 0 || b < 0)
            return 1;
        std::printf("turn %d: without MQTT %.2f %% of a core, publishing %.2f %%\n", t + 1, a, b);
        off += a;
        on += b;
    }
    off /= turns;
    on /= turns;
    mosquitto_loop_stop(subscriber, true);
    mosquitto_destroy(subscriber);
    mosquitto_lib_cleanup();

    QMutexLocker lock(&latencies.mutex);
    const std::vector<double> &ms = latencies.ms;
    const double worst = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    std::printf("service CPU: without MQTT %.2f %%, publishing %.2f %%: ratio %.3f (aim <= 1.10: "
                "%s)\n",
                off, on, off > 0 ? on / off : 0.0, off > 0 && on / off <= 1.10 ? "met" : "NOT met");
    std::printf("reading to message (%zu messages): median %.1f ms, worst %.1f ms\n", ms.size(),
                median(ms), worst);
    return ms.empty() ? 1 : 0;
}
