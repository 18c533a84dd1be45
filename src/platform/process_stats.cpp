#include "platform/process_stats.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>

#include <sys/resource.h>
#include <unistd.h>

namespace {

QByteArray readProcFile(const char *path)
{
    // Files under /proc have no size: read to the end.
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

std::optional<ProcessStats> readProcessStats()
{
    const QByteArray stat = readProcFile("/proc/self/stat");
    // The command's name, in parentheses, may hold spaces and ')': the
    // fields are counted from after its last ')'. The first of them is the
    // third field (state).
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    const auto field = [&fields](int number) { // numbered from 1, as in proc(5)
        return number - 3 < fields.size() ? fields[number - 3].toDouble() : 0.0;
    };
    if (fields.size() < 22)
        return std::nullopt;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    const double pageBytes = double(::sysconf(_SC_PAGESIZE));
    double bootTime = 0;
    for (const QByteArray &line : readProcFile("/proc/stat").split('\n'))
        if (line.startsWith("btime "))
            bootTime = line.mid(6).trimmed().toDouble();
    if (ticks <= 0 || bootTime <= 0)
        return std::nullopt;

    ProcessStats p;
    p.cpuSeconds = (field(14) + field(15)) / ticks; // utime, stime
    p.startTimeSeconds = bootTime + field(22) / ticks;
    p.virtualBytes = field(23);
    p.residentBytes = field(24) * pageBytes;
    // The listing's own descriptor is counted too, as Prometheus's own
    // clients count it.
    p.openFds = int(QDir(QStringLiteral("/proc/self/fd"))
                        .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                        .size());
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0)
        p.maxFds = limit.rlim_cur == RLIM_INFINITY ? 0 : double(limit.rlim_cur);
    return p;
}
