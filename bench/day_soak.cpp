// A simulated day of the whole program with emulation on: the acquisition
// tick every tick interval and the supervision tick (alarms, outputs, the
// detail log) every 500 ms, on a clock moved by hand from midnight to one
// minute past the next midnight. Prints the memory in use after the first
// simulated minute and at the end, the data lines of both days' files, and
// the time taken.
//   bench_day_soak [HOURS (24)] [TICK_MS (100)] [KEEP_DIR]
// Outputs 1..5 follow channels 1..5, on above 6 V and off below 4 V. With
// KEEP_DIR the day files are copied there at the end: a real day's log for
// the history window.
// HOURS shorter than a day starts that many hours before midnight. The day
// files are rewritten twice a second, as the program does, so they are kept
// in /dev/shm where there is one.

#include "app/main_window.h"
#include "app/program.h"
#include "app/system_services.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/tone.h"
#include "supervision/outputs_window.h"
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

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int hours = argc > 1 ? std::atoi(argv[1]) : 24;
    const int tickMs = argc > 2 ? std::atoi(argv[2]) : 100;
    if (hours < 1 || hours > 24 || tickMs < 1 || tickMs > 500) {
        std::fprintf(stderr, "usage: bench_day_soak [HOURS 1..24] [TICK_MS 1..500]\n");
        return 2;
    }
    const bool shm = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir(shm ? QStringLiteral("/dev/shm/ortavix-soak-XXXXXX") : QString());
    QDir::setCurrent(dir.path());

    const QDate day(2026, 12, 15);
    const QDateTime midnight(day.addDays(1), QTime(0, 0));
    const QDateTime start = midnight.addSecs(-qint64(hours) * 3600);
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
    main.pollIntervalEdit->setText(QString::number(tickMs));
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

    const qint64 totalMs = qint64(hours) * 3600 * 1000 + 60 * 1000;
    Memory afterFirstMinute;
    QElapsedTimer wall;
    wall.start();
    qint64 nextSupervision = 0;
    long acquisitionTicks = 0, supervisionTicks = 0;
    for (qint64 t = 0; t <= totalMs; t += tickMs) {
        clock.set(start.addMSecs(t));
        engine.acquisitionTick();
        ++acquisitionTicks;
        while (nextSupervision <= t) {
            engine.supervisionTick();
            ++supervisionTicks;
            nextSupervision += 500;
        }
        if (t % 1000 < tickMs) {
            // What the event loop would deliver, without its timers.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        if (t / 1000 == 60 && (t - tickMs) / 1000 == 59)
            afterFirstMinute = memory();
        if (t % (3600 * 1000) < tickMs && t > 0)
            std::fprintf(stderr, "  %lld h simulated, %.0f s\n", t / 3600000,
                         double(wall.elapsed()) / 1000.0);
    }
    const double seconds = double(wall.elapsed()) / 1000.0;
    const Memory end = memory();

    const QStringList first = dataTimes(detailFileName(day));
    const QStringList next = dataTimes(detailFileName(day.addDays(1)));
    const int daySeconds = hours * 3600;
    // A fresh state's last logged second is 0: at second 0 of the very first
    // minute the log takes no line.
    const bool skipsFirst = start.time().second() == 0;
    const bool firstOk = everySecondOnce(first, start.time().addSecs(skipsFirst ? 1 : 0),
                                         daySeconds - (skipsFirst ? 1 : 0));
    const bool nextOk = everySecondOnce(next, QTime(0, 0), 61);
    const double growth = (end.inUseMb / afterFirstMinute.inUseMb - 1.0) * 100.0;

    std::printf("simulated: %d h + 1 min, acquisition every %d ms (%ld ticks), supervision every "
                "500 ms (%ld ticks), in %.1f s (%.0fx real time)%s\n",
                hours, tickMs, acquisitionTicks, supervisionTicks, seconds,
                double(totalMs) / 1000.0 / seconds, shm ? ", files in /dev/shm" : "");
    std::printf("memory in use: %.1f MB after the first minute, %.1f MB at the end (%+.1f %%)\n",
                afterFirstMinute.inUseMb, end.inUseMb, growth);
    std::printf("resident: %.1f MB after the first minute, %.1f MB at the end\n",
                afterFirstMinute.rssMb, end.rssMb);
    std::printf("%s: %lld data lines, one per second from %s: %s\n",
                qPrintable(detailFileName(day)), qlonglong(first.size()),
                qPrintable(start.time().addSecs(skipsFirst ? 1 : 0).toString()),
                firstOk ? "yes" : "NO");
    std::printf("%s: %lld data lines, one per second from 00:00:00: %s\n",
                qPrintable(detailFileName(day.addDays(1))), qlonglong(next.size()),
                nextOk ? "yes" : "NO");
    std::printf("errors reported: %lld\n", qlonglong(errors->tally().entries().size()));
    for (const ErrorTally::Entry &e : errors->tally().entries())
        std::printf("  %s (%d)\n", qPrintable(e.text), e.count);
    const bool ok =
        firstOk && nextOk && std::abs(growth) <= 5.0 && errors->tally().entries().isEmpty();
    if (argc > 3) {
        for (const QDate &d : {day, day.addDays(1)})
            QFile::copy(detailFileName(d),
                        QDir(QString::fromLocal8Bit(argv[3])).filePath(detailFileName(d)));
    }
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}
