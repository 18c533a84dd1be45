// The service (`ortavix --headless`) against the desktop program, each
// polling a simulated box at 9600 Bd for the same time, in one run: the share
// of a core each takes and the memory each keeps resident. The desktop
// program runs in this process with its main window shown, so run the
// benchmark on a display (xvfb-run); the service is a child process without one.
//   bench_headless [SECONDS (15)]

#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "support/boxsim_process.h"

#include <QApplication>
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
#include <unistd.h>

namespace {

struct Sample {
    double cpuSeconds = 0;
    double residentMb = 0;
};

// A process's CPU time (user and system) and resident memory, from /proc.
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
    return s;
}

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU share over `seconds` of a process while this one's event loop runs.
Sample measure(qint64 pid, int seconds)
{
    const Sample start = sampleOf(pid);
    QElapsedTimer wall;
    wall.start();
    runEventLoopFor(seconds * 1000);
    const Sample end = sampleOf(pid);
    return {100.0 * (end.cpuSeconds - start.cpuSeconds) / (double(wall.elapsed()) / 1000.0),
            end.residentMb};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 15;
    constexpr int WarmUpMs = 3000;

    // The service, polling its own box from a directory of its own. A
    // pseudo-terminal has no line speed: the box answers after the 3 ms that
    // a request and its reply take on a 9600 Bd line.
    const QStringList atLineSpeed{"--latency-ms", "3"};
    BoxSimProcess serviceBox(atLineSpeed);
    BoxSimProcess desktopBox(atLineSpeed);
    if (serviceBox.start().isEmpty() || desktopBox.start().isEmpty()) {
        std::fprintf(stderr, "boxsim did not start: %s%s\n", qPrintable(serviceBox.failure()),
                     qPrintable(desktopBox.failure()));
        return 1;
    }
    QTemporaryDir serviceDir;
    QProcess service;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    service.setProcessEnvironment(env);
    service.start(QStringLiteral(ORTAVIX_PROGRAM_PATH),
                  {"--headless", "--port", serviceBox.devicePath(), "--dir", serviceDir.path()});
    if (!service.waitForStarted()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    runEventLoopFor(WarmUpMs);
    const Sample headless = measure(service.processId(), seconds);
    ::kill(pid_t(service.processId()), SIGTERM);
    service.waitForFinished();

    // The desktop program, its window shown, polling the other box.
    QTemporaryDir desktopDir;
    QDir::setCurrent(desktopDir.path());
    Program program(systemServices());
    program.start();
    program.windows.mainWindow->show();
    program.platform.serial->open(desktopBox.devicePath(), 9600);
    program.engine->link().startPolling();
    runEventLoopFor(WarmUpMs);
    const Sample desktop = measure(QCoreApplication::applicationPid(), seconds);

    const qint64 polled = serviceBox.received().size(),
                 desktopPolled = desktopBox.received().size();
    std::printf("polling at 9600 Bd for %d s: service %.1f %% of a core, %.1f MB resident "
                "(%lld bytes to its box); desktop program %.1f %% of a core, %.1f MB resident "
                "(%lld bytes)\n",
                seconds, headless.cpuSeconds, headless.residentMb, (long long)polled,
                desktop.cpuSeconds, desktop.residentMb, (long long)desktopPolled);
    std::printf("service's CPU against the desktop program's: ratio %.2f (aim: at most 0.5); "
                "resident %.1f MB (aim: at most 20)\n",
                headless.cpuSeconds / desktop.cpuSeconds, headless.residentMb);
    return 0;
}
