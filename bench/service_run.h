#pragma once

// Running `ortavix --headless` as a child process from a benchmark, and
// measuring it.

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTimer>

// Waits in the event loop, so that the child's output and the bench's own
// timers and sockets go on meanwhile.
inline void runEventLoopFor(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// The CPU time of all the process's threads, in ns precision (schedstat).
inline double cpuSecondsOf(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    double seconds = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            seconds += double(f.readAll().split(' ').value(0).toLongLong()) / 1e9;
    }
    return seconds;
}

// Starts the service on the box's device in dir, with no display in its
// environment, as systemd would.
inline void startService(QProcess &service, const QString &device, const QString &dir,
                         const QStringList &options)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    service.setProcessEnvironment(env);
    service.start(QStringLiteral(ORTAVIX_PROGRAM_PATH),
                  QStringList{"--headless", "--port", device, "--dir", dir} + options);
}
