// The service (`ortavix --headless`) at its defaults (the day file rewritten
// once a minute, ten polling cycles a second) against the service as it was
// (every second, polling as fast as the box answers), each polling a
// simulated box at 9600 Bd line speed for the same time, with recording on:
// the share of a core each takes, and the default one's wake-ups per second
// (voluntary context switches of all its threads: each is a sleep that
// something ended; the other switches are preemptions by other work). Then the default service
// again with a full day's file for today in its directory: its share of a core and its resident
// memory against the fresh day's. Last, the desktop program in this process with its main window
// shown, against the default service: it needs a display (xvfb-run), and is left out without one.
//   bench_headless [SECONDS (20)]
// For the default service a window shorter than a minute is placed so that
// a minute begins in its middle: the day file is rewritten once in it.

#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "service_files.h"
#include "service_run.h"
#include "support/boxsim_process.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

constexpr int WarmUpMs = 3000;
constexpr int TickMs = 10; // the readout column's; the service polls no faster than 100 ms

struct Sample {
    double cpuSeconds = 0;
    double residentMb = 0;
    qint64 switches = 0;  // voluntary and not, all threads
    qint64 voluntary = 0; // of those, waits for something
};

// A process's CPU time (user and system), resident memory and context
// switches, from /proc.
Sample sampleOf(qint64 pid)
{
    Sample s;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        // Fields after the command's closing parenthesis; utime and stime are
        // the 14th and 15th of the line.
        const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12)
            s.cpuSeconds =
                double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                s.residentMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile taskStatus(tasks.filePath(task + QStringLiteral("/status")));
        if (!taskStatus.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : taskStatus.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:") ||
                line.startsWith("nonvoluntary_ctxt_switches:")) {
                const qint64 n = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                s.switches += n;
                if (line.startsWith('v'))
                    s.voluntary += n;
            }
    }
    return s;
}

// Waits until a window of `seconds` starting now has the start of a minute
// in its middle; at once for a window of a minute or more.
void waitForMinuteInMiddle(int seconds)
{
    if (seconds >= 60)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 nextMinute = (now / 60000 + 1) * 60000;
    qint64 wait = nextMinute - qint64(seconds) * 500 - now;
    if (wait < 0)
        wait += 60000;
    runEventLoopFor(wait);
}

struct Measured {
    double cpuPercent = 0;
    double residentMb = 0;
    double switchesPerSecond = 0;
    double wakeUpsPerSecond = 0; // voluntary switches
};

// CPU share, wake-ups and resident memory over `seconds` of a process while
// this one's event loop runs.
Measured measure(qint64 pid, int seconds)
{
    const Sample start = sampleOf(pid);
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(qint64(seconds) * 1000);
    const Sample end = sampleOf(pid);
    const double elapsed = double(wall.elapsed()) / 1000.0;
    return {100.0 * (end.cpuSeconds - start.cpuSeconds) / elapsed, end.residentMb,
            double(end.switches - start.switches) / elapsed,
            double(end.voluntary - start.voluntary) / elapsed};
}

struct ServiceRun {
    Measured m;
    qint64 bytesToBox = 0;
    qsizetype linesLogged = 0; // data lines of its run in today's file
    bool ok = false;
};

// The service as a child process without a display, polling a box of its own
// from a directory holding the settings file (recording on) and, when asked,
// a full day's file for today.
ServiceRun runService(const QStringList &options, bool fullDay, int seconds, bool everyMinute)
{
    ServiceRun run;
    // A pseudo-terminal has no line speed: the box answers after the 3 ms
    // that a request and its reply take on a 9600 Bd line.
    BoxSimProcess box({"--latency-ms", "3"});
    if (box.start().isEmpty()) {
        std::fprintf(stderr, "boxsim did not start: %s\n", qPrintable(box.failure()));
        return run;
    }
    QTemporaryDir dir;
    const QDate today = QDate::currentDate();
    const QString dayFile = dir.filePath(detailFileName(today));
    if (!writeWholeFile(dir.filePath(QStringLiteral("Ortavix.dat")),
                        settingsWithRecording(TickMs)) ||
        (fullDay && !writeWholeFile(dayFile, fullDayFile(today)))) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return run;
    }
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    startService(service, box.devicePath(), dir.path(), options);
    if (!service.waitForStarted()) {
        std::fprintf(stderr, "the service did not start\n");
        return run;
    }
    runEventLoopFor(WarmUpMs);
    if (everyMinute)
        waitForMinuteInMiddle(seconds);
    run.m = measure(service.processId(), seconds);
    ::kill(pid_t(service.processId()), SIGTERM);
    service.waitForFinished();
    run.bytesToBox = box.received().size();
    run.linesLogged = newestRunTimes(dayFile).size();
    run.ok = service.exitStatus() == QProcess::NormalExit && run.linesLogged > 0;
    return run;
}

const char *met(bool yes)
{
    return yes ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                         !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    std::unique_ptr<QCoreApplication> app;
    if (display)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (seconds < 1) {
        std::fprintf(stderr, "usage: bench_headless [SECONDS]\n");
        return 2;
    }

    const ServiceRun before =
        runService({"--cycle-ms", "0", "--log-every", "1"}, false, seconds, false);
    const ServiceRun fresh = runService({}, false, seconds, true);
    const ServiceRun fullDay = runService({}, true, seconds, true);

    std::printf("each service polling its own box at 9600 Bd line speed for %d s, recording "
                "on:\n",
                seconds);
    const auto line = [](const char *what, const ServiceRun &r) {
        std::printf("  %-52s %5.2f %% of a core, %5.1f MB resident, %6.1f wake-ups/s "
                    "(%lld bytes to its box, %lld lines logged)%s\n",
                    what, r.m.cpuPercent, r.m.residentMb, r.m.wakeUpsPerSecond,
                    qlonglong(r.bytesToBox), qlonglong(r.linesLogged), r.ok ? "" : " FAILED");
    };
    line("as it was (--cycle-ms 0 --log-every 1):", before);
    line("defaults (--cycle-ms 100 --log-every 60):", fresh);
    line("defaults, with a full day's file for today:", fullDay);
    const double ratio = fresh.m.cpuPercent / before.m.cpuPercent;
    std::printf("defaults' CPU against as it was: ratio %.3f (aim: at most 1/3): %s\n", ratio,
                met(ratio <= 1.0 / 3.0));
    std::printf("defaults' wake-ups: %.1f per second (aim: at most 100): %s; besides, %.1f "
                "preemptions a second by other work on the machine\n",
                fresh.m.wakeUpsPerSecond, met(fresh.m.wakeUpsPerSecond <= 100),
                fresh.m.switchesPerSecond - fresh.m.wakeUpsPerSecond);
    const double dayRatio = fullDay.m.cpuPercent / fresh.m.cpuPercent;
    const double dayMb = fullDay.m.residentMb - fresh.m.residentMb;
    std::printf("full day against a fresh day: CPU ratio %.2f (aim: at most 1.5): %s; resident "
                "%+.1f MB (aim: at most 10 MB more): %s\n",
                dayRatio, met(dayRatio <= 1.5), dayMb, met(dayMb <= 10));

    if (!display) {
        std::printf("desktop comparison left out: no display (run under xvfb-run for it)\n");
        return 0;
    }
    // The desktop program at its defaults, its window shown, polling a box of
    // its own with recording on.
    BoxSimProcess desktopBox({"--latency-ms", "3"});
    if (desktopBox.start().isEmpty()) {
        std::fprintf(stderr, "boxsim did not start: %s\n", qPrintable(desktopBox.failure()));
        return 1;
    }
    QTemporaryDir desktopDir;
    QDir::setCurrent(desktopDir.path());
    writeWholeFile(QStringLiteral("Ortavix.dat"), settingsWithRecording(TickMs));
    Program program(systemServices());
    program.start();
    program.windows.mainWindow->show();
    program.platform.serial->open(desktopBox.devicePath(), 9600);
    program.engine->link().startPolling();
    runEventLoopFor(WarmUpMs);
    const Measured desktop = measure(QCoreApplication::applicationPid(), seconds);
    std::printf("  %-52s %5.2f %% of a core, %5.1f MB resident, %6.1f wake-ups/s "
                "(%lld bytes to its box)\n",
                "desktop program (--cycle-ms 0 --log-every 1):", desktop.cpuPercent,
                desktop.residentMb, desktop.wakeUpsPerSecond,
                qlonglong(desktopBox.received().size()));
    const double serviceRatio = fresh.m.cpuPercent / desktop.cpuPercent;
    std::printf("defaults' CPU against the desktop program's: ratio %.3f (aim: at most 0.5): %s; "
                "resident %.1f MB (aim: at most 20): %s\n",
                serviceRatio, met(serviceRatio <= 0.5), fresh.m.residentMb,
                met(fresh.m.residentMb <= 20));
    return 0;
}
