// Replies per second through the serial service and the polling link, beside a
// bare blocking write/read loop, both against the simulated box on a
// pseudo-terminal, in one run.

#include "core/live_values.h"
#include "device/polling_link.h"
#include "platform/error_report.h"
#include "platform/qt_serial_service.h"
#include "run_values.h"
#include "support/boxsim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Each benchmark starts its own simulator process and takes 2000 replies per iteration. One writes
// a byte and blocks for a two-byte answer; the other lets the link drive itself and counts its
// status signals inside an event loop. Both store their rate under the same counter name, which
// main reads back from the reporter to print the ratio.
constexpr int RepliesPerRound = 2000;

struct Box {
    BoxSimProcess process{{"--input", "1=fixed:513"}};
    QString path;
    Box()
    {
        path = process.start();
        if (path.isEmpty())
            qFatal("boxsim did not start: %s", qPrintable(process.failure()));
    }
};

class CountingReport final : public ErrorReport
{
public:
    // Ending the process here keeps a failed link from leaving the event loop waiting for replies
    // that no longer come.
    void report(const QString &text) override { qFatal("link error: %s", qPrintable(text)); }
};

void BM_BareLoop(benchmark::State &state)
{
    Box box;
    const int fd = ::open(box.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode turns off echo and line buffering; otherwise the terminal would hold reply bytes
    // back until a newline.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    for (auto _ : state) {
        for (int i = 0; i < RepliesPerRound; ++i) {
            // Requests cycle through '1' to '5': i = 7 gives '3'.
            const char request = char('1' + i % 5);
            if (::write(fd, &request, 1) != 1)
                state.SkipWithError("write failed");
            char reply[2];
            int got = 0;
            // A read may return one byte of the two; got then becomes 1 and the next read asks for
            // the one left.
            while (got < 2) {
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 1000);
                const ssize_t n = ::read(fd, reply + got, size_t(2 - got));
                if (n <= 0) {
                    state.SkipWithError("read failed");
                    break;
                }
                got += int(n);
            }
        }
    }
    ::close(fd);
    state.counters["replies_per_s"] = benchmark::Counter(
        double(state.iterations()) * RepliesPerRound, benchmark::Counter::kIsRate);
}

void BM_Link(benchmark::State &state)
{
    Box box;
    LiveValues live;
    QtSerialService port;
    QTimer acquisition, emulation;
    // An hour in milliseconds, far beyond the measured time, so this timer's ticks stay out of the
    // figure.
    acquisition.setInterval(3600000);
    CountingReport errors;
    PollingLink link(live, port, acquisition, emulation, errors);
    port.open(box.path, 9600);
    int replies = 0;
    QEventLoop loop;
    // Quits at the 2000th signal. The loop is the connection's context and is destroyed before the
    // link, which ends the connection.
    QObject::connect(&link, &PollingLink::statusChanged, &loop, [&] {
        if (++replies >= RepliesPerRound)
            loop.quit();
    });
    // One run of the chain: a Start with a request still out waits for the
    // line to settle, which is a cost of Start, not of the chain.
    link.startPolling();
    for (auto _ : state) {
        replies = 0;
        loop.exec();
    }
    link.stopPolling();
    port.close();
    state.counters["replies_per_s"] = benchmark::Counter(
        double(state.iterations()) * RepliesPerRound, benchmark::Counter::kIsRate);
}

} // namespace

// Wall time is the base of the rate, since the loop mostly sleeps in poll and CPU time would
// inflate it.
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Link)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunValues reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.counter("BareLoop", "replies_per_s");
    const double linked = reporter.counter("BM_Link", "replies_per_s");
    // A counter is 0 when its benchmark did not run, for example when filtered out; the check also
    // avoids dividing by zero.
    if (bare > 0 && linked > 0)
        std::printf("replies/s: link %.0f, bare loop %.0f, link/bare %.2f (aim: at least 0.80)\n",
                    linked, bare, linked / bare);
    benchmark::Shutdown();
    return 0;
}
