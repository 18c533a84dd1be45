// A simulated day of the whole program with emulation on: the acquisition
// tick every tick interval and the supervision tick (alarms, outputs, the
// detail log) every 500 ms, on a clock moved by hand from midnight to one
// minute past the next midnight, once with the day file rewritten every
// second (the desktop's default) and once every minute (the service's), each
// in a directory of its own. After each supervision tick it waits for the
// day file's writer, so every rewrite that falls due happens as it would in
// real time. Prints for each: the bytes the process wrote (wchar of
// /proc/self/io), the bytes that went into the journal, the memory in use
// after the first simulated minute and at the end, the data lines of both
// days' files, and the time taken; then the bytes of the two against each
// other.
//   bench_day_soak [HOURS (24)] [TICK_MS (100)] [KEEP_DIR] [--period1-hours H]
// Outputs 1..5 follow channels 1..5, on above 6 V and off below 4 V. With
// KEEP_DIR the day files of the run every minute are copied there at the end:
// a real day's log for the history window.
// HOURS shorter than a day starts that many hours before midnight. With
// --period1-hours the run every second simulates only the last H hours of
// the day, on a copy of the first day's file as the other run left it at
// that hour, and its bytes are scaled to the whole day by the sizes the
// file would have had at each rewrite. The files are kept in /dev/shm where
// there is one. Both runs share this process: the second one's resident
// memory starts from what the first left behind.

#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_text.h"
#include "engine/engine.h"
#include "engine/engine_options.h"
#include "platform/tone.h"
#include "supervision/outputs_window.h"
#include "support/manual_clock.h"
#include "widgets/error_report_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// What the thread of this name has written (wchar of /proc/self/task/*/io).
qint64 threadBytesWritten(const QByteArray &name)
{
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile io(QStringLiteral("/proc/self/task/%1/io").arg(task));
        if (io.open(QIODevice::ReadOnly))
            for (const QByteArray &line : io.readAll().split('\n'))
                if (line.startsWith("wchar:"))
                    return line.mid(6).trimmed().toLongLong();
    }
    return 0;
}

const QDate Day(2026, 12, 15);

class NoTone final : public Tone
{
public:
    void beep(int, int) override {}
};

struct Memory {
    double inUseMb = 0; // allocated and not freed
    double rssMb = 0;
};

Memory memory()
{
    const struct mallinfo2 m = mallinfo2();
    Memory r;
    r.inUseMb = double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                r.rssMb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return r;
}

// Bytes this process has handed to write() and its kind so far.
qint64 bytesWritten()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
    return -1;
}

qint64 sizeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

// The times of the file's data lines, newest first as the log writes them.
QStringList dataTimes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression data(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) \\| "));
    QStringList times;
    for (const QString &line : splitTextLines(decodeCp1251(f.readAll())))
        if (const QRegularExpressionMatch m = data.match(line); m.hasMatch())
            times << m.captured(1);
    return times;
}

// One line for every second from `from` on, `count` of them, newest first.
bool everySecondOnce(const QStringList &times, const QTime &from, int count)
{
    if (times.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        if (times.at(count - 1 - i) != from.addSecs(i).toString(QStringLiteral("HH:mm:ss")))
            return false;
    return true;
}

struct DayRun {
    int periodSeconds = 1;
    int hours = 24;      // simulated, ending at midnight
    bool seeded = false; // began on an earlier run's file
    QTime loggedFrom;    // the first day's first line
    int loggedSeconds = 0;
    double wallSeconds = 0;
    long acquisitionTicks = 0, supervisionTicks = 0;
    Memory afterFirstMinute, end;
    qint64 bytes = 0;        // wchar over the run, the final flush included
    qint64 journalBytes = 0; // written by the journal's thread, both days
    qint64 firstDaySize = 0;
    qint64 firstDayLines = 0, nextDayLines = 0;
    bool firstOk = false, nextOk = false;
    QStringList errors;
    double growthPercent() const { return (end.inUseMb / afterFirstMinute.inUseMb - 1.0) * 100.0; }
};

struct RunOptions {
    int hours = 24;
    int tickMs = 100;
    std::chrono::seconds period{1};
    // Copied into the directory before the start as the first day's file.
    QString seedFile;
    // Where the day files go at the end; empty for nowhere.
    QString keepDir;
    // The first day's file as it stands at this many hours before midnight
    // is copied here; empty for none.
    QString snapshotPath;
    int snapshotHours = 0;
};

DayRun simulateDay(const RunOptions &o)
{
    DayRun r;
    r.periodSeconds = int(o.period.count());
    r.hours = o.hours;
    r.seeded = !o.seedFile.isEmpty();
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(shm ? QStringLiteral("/dev/shm/ortavix-soak-XXXXXX") : QString());
    const QString home = QDir::currentPath();
    QDir::setCurrent(dir.path());
    if (!o.seedFile.isEmpty())
        QFile::copy(o.seedFile, detailFileName(Day));

    const QDateTime midnight(Day.addDays(1), QTime(0, 0));
    const QDateTime start = midnight.addSecs(-qint64(o.hours) * 3600);
    {
        PlatformServices services = systemServices();
        auto clockOwned = std::make_unique<ManualClock>(start);
        ManualClock &clock = *clockOwned;
        services.clock = std::move(clockOwned);
        services.tone = std::make_unique<NoTone>();
        auto *errors = static_cast<ErrorReportWindow *>(services.errors.get());
        Program program(std::move(services));
        program.start();
        MainWindow &main = *program.windows.mainWindow;
        Engine &engine = *program.engine;
        applyEngineOptions(engine, EngineOptions{.logEvery = o.period, .cycleMs = 0});
        main.pollIntervalEdit->setText(QString::number(o.tickMs));
        OutputsWindow &outputs = *program.windows.outputsWindow;
        for (int j = 1; j <= 5; ++j) {
            outputs.channelList(j)->setCurrentIndex(j); // item "0" is no channel
            outputs.onVoltageEdit(j)->setText(QStringLiteral("6"));
            outputs.offVoltageEdit(j)->setText(QStringLiteral("4"));
        }
        engine.toggleEmulation();          // emulation on
        engine.toggleRecording();          // recording on
        engine.supervisionTimer()->stop(); // the ticks below are the only ones
        engine.acquisitionTimer()->stop();
        DetailLog &log = engine.detailLog();
        log.waitForWriter();

        const qint64 totalMs = qint64(o.hours) * 3600 * 1000 + 60 * 1000;
        const qint64 bytesBefore = bytesWritten();
        qint64 notCounted = 0;
        QElapsedTimer wall;
        wall.start();
        qint64 nextSupervision = 0;
        for (qint64 t = 0; t <= totalMs; t += o.tickMs) {
            clock.set(start.addMSecs(t));
            engine.acquisitionTick();
            ++r.acquisitionTicks;
            while (nextSupervision <= t) {
                engine.supervisionTick();
                log.waitForWriter();
                ++r.supervisionTicks;
                nextSupervision += 500;
            }
            if (t % 1000 < o.tickMs) {
                // What the event loop would deliver, without its timers.
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            if (t / 1000 == 60 && (t - o.tickMs) / 1000 == 59)
                r.afterFirstMinute = memory();
            if (!o.snapshotPath.isEmpty() && t == qint64(o.hours - o.snapshotHours) * 3600000) {
                log.flush();
                // The copy is the bench's, not the program's: not counted.
                const qint64 beforeCopy = bytesWritten();
                QFile::remove(o.snapshotPath);
                QFile::copy(detailFileName(Day), o.snapshotPath);
                notCounted += bytesWritten() - beforeCopy;
            }
            if (t % (3600 * 1000) < o.tickMs && t > 0)
                std::fprintf(stderr, "  every %d s: %lld h simulated, %.0f s\n",
                             int(o.period.count()), t / 3600000, double(wall.elapsed()) / 1000.0);
        }
        log.flush(); // as the exit does
        r.bytes = bytesWritten() - bytesBefore - notCounted;
        r.journalBytes = threadBytesWritten("ortavix-journal");
        r.wallSeconds = double(wall.elapsed()) / 1000.0;
        r.end = memory();
        for (const ErrorTally::Entry &e : errors->tally().entries())
            r.errors << QStringLiteral("%1 (%2)").arg(e.text).arg(e.count);
    }

    const QStringList first = dataTimes(detailFileName(Day));
    const QStringList next = dataTimes(detailFileName(Day.addDays(1)));
    r.firstDaySize = sizeOf(detailFileName(Day));
    r.firstDayLines = first.size();
    r.nextDayLines = next.size();
    if (o.seedFile.isEmpty()) {
        // A fresh state's last logged second is 0: at second 0 of the very
        // first minute the log takes no line.
        const bool skipsFirst = start.time().second() == 0;
        r.loggedFrom = start.time().addSecs(skipsFirst ? 1 : 0);
        r.loggedSeconds = o.hours * 3600 - (skipsFirst ? 1 : 0);
    } else {
        // The seed ends where this run begins; the first second is skipped
        // only where the seed's last second has the same second of the minute.
        r.loggedFrom = first.isEmpty() ? QTime(0, 0, 1) : QTime::fromString(first.last());
        r.loggedSeconds = r.loggedFrom.secsTo(QTime(23, 59, 59)) + 1;
    }
    r.firstOk = everySecondOnce(first, r.loggedFrom, r.loggedSeconds);
    r.nextOk = everySecondOnce(next, QTime(0, 0), 61);
    if (!o.keepDir.isEmpty())
        for (const QDate &d : {Day, Day.addDays(1)})
            QFile::copy(detailFileName(d), QDir(o.keepDir).filePath(detailFileName(d)));
    QDir::setCurrent(home);
    return r;
}

bool printRun(const DayRun &r, int tickMs)
{
    std::printf("rewrite every %d s: %d h + 1 min simulated, acquisition every %d ms (%ld "
                "ticks), supervision every 500 ms (%ld ticks), in %.1f s (%.0fx real time)\n",
                r.periodSeconds, r.hours, tickMs, r.acquisitionTicks, r.supervisionTicks,
                r.wallSeconds, (double(r.hours) * 3600 + 60) / r.wallSeconds);
    std::printf("  bytes written: %.1f MB (%lld); into the journals: %.2f MB\n",
                double(r.bytes) / 1e6, qlonglong(r.bytes), double(r.journalBytes) / 1e6);
    std::printf("  memory in use: %.1f MB after the first minute, %.1f MB at the end "
                "(%+.1f %%); resident %.1f MB, then %.1f MB\n",
                r.afterFirstMinute.inUseMb, r.end.inUseMb, r.growthPercent(),
                r.afterFirstMinute.rssMb, r.end.rssMb);
    std::printf("  %s: %lld data lines (%.2f MB), one per second from %s: %s\n",
                qPrintable(detailFileName(Day)), qlonglong(r.firstDayLines),
                double(r.firstDaySize) / 1e6, qPrintable(r.loggedFrom.toString()),
                r.firstOk ? "yes" : "NO");
    std::printf("  %s: %lld data lines, one per second from 00:00:00: %s\n",
                qPrintable(detailFileName(Day.addDays(1))), qlonglong(r.nextDayLines),
                r.nextOk ? "yes" : "NO");
    std::printf("  errors reported: %lld\n", qlonglong(r.errors.size()));
    for (const QString &e : r.errors)
        std::printf("    %s\n", qPrintable(e));
    // On a seed the first minute's memory holds the seed's day, which the
    // writer lets go at midnight: only growth counts there.
    const bool memoryOk = r.seeded ? r.growthPercent() <= 5.0 : std::abs(r.growthPercent()) <= 5.0;
    return r.firstOk && r.nextOk && memoryOk && r.errors.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int period1Hours = 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--period1-hours")); at >= 0) {
        period1Hours = args.value(at + 1).toInt();
        args.remove(at, 2);
    }
    const int hours = args.size() > 0 ? args[0].toInt() : 24;
    const int tickMs = args.size() > 1 ? args[1].toInt() : 100;
    if (hours < 1 || hours > 24 || tickMs < 1 || tickMs > 500 || period1Hours < 0 ||
        period1Hours > hours) {
        std::fprintf(stderr, "usage: bench_day_soak [HOURS 1..24] [TICK_MS 1..500] [KEEP_DIR] "
                             "[--period1-hours H]\n");
        return 2;
    }
    const bool scaled = period1Hours > 0 && period1Hours < hours;
    QTemporaryDir seedDir;

    // Every minute first: it leaves the seed of a shortened run every second.
    RunOptions minute;
    minute.hours = hours;
    minute.tickMs = tickMs;
    minute.period = std::chrono::seconds(60);
    minute.keepDir = args.size() > 2 ? args[2] : QString();
    if (scaled) {
        minute.snapshotPath = seedDir.filePath(QStringLiteral("seed.txt"));
        minute.snapshotHours = period1Hours;
    }
    const DayRun perMinute = simulateDay(minute);
    RunOptions second;
    second.hours = scaled ? period1Hours : hours;
    second.tickMs = tickMs;
    second.period = std::chrono::seconds(1);
    if (scaled)
        second.seedFile = minute.snapshotPath;
    const DayRun perSecond = simulateDay(second);

    bool ok = printRun(perMinute, tickMs);
    ok = printRun(perSecond, tickMs) && ok;

    // A rewrite writes the whole file, which grows by one line a second: the
    // bytes of a day are about the sum of the file's sizes at each rewrite.
    // A shortened run covers the last hours, the largest files; the rest of
    // the day is reckoned by the same rule from the line size it wrote.
    double perSecondBytes = double(perSecond.bytes);
    if (scaled) {
        const double line = double(perSecond.firstDaySize) / double(perSecond.firstDayLines);
        const double whole = double(hours) * 3600;
        const double shortened = double(period1Hours) * 3600;
        const double sumWhole = whole * (whole + 1) / 2;
        const double sumShortened = sumWhole - (whole - shortened) * (whole - shortened + 1) / 2;
        perSecondBytes = double(perSecond.bytes) * sumWhole / sumShortened;
        std::printf("the run every second simulated the last %d h on the file as it stood at "
                    "%02d:00 (%.0f-byte lines); its bytes scaled to %d h by the sum of the "
                    "file's sizes at each rewrite (x%.2f): %.1f MB\n",
                    period1Hours, 24 - period1Hours, line, hours, sumWhole / sumShortened,
                    perSecondBytes / 1e6);
    }
    const double ratio = double(perMinute.bytes) / perSecondBytes;
    std::printf("bytes written over %d h, every minute against every second: %.1f MB / %.1f MB "
                "= %.4f (aim: at most 1/50 (0.02)): %s\n",
                hours, double(perMinute.bytes) / 1e6, perSecondBytes / 1e6, ratio,
                ratio <= 0.02 ? "met" : "NOT met");
    const double journal = double(perMinute.journalBytes) / double(perMinute.firstDaySize);
    std::printf("journal's bytes against the final day file's size (every minute): %.2f MB / "
                "%.2f MB = %.2fx (aim: at most 2x): %s\n",
                double(perMinute.journalBytes) / 1e6, double(perMinute.firstDaySize) / 1e6, journal,
                journal <= 2.0 ? "met" : "NOT met");
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
