// The service on a disk where each write, sync and rename takes 300 ms, so
// every whole-file write 900 ms: the engine runs in real time on its event
// loop, emulating, with recording on and the day file rewritten every second
// (the most often it can be), in a directory that already holds a full day's
// file for its day. Its clock is set so that midnight comes halfway through
// the run. Measures how late each supervision tick and each acquisition tick
// fires, how long the stop takes and how long the exit then waits for the
// writer, and checks that the two day files, once written, hold every second
// of the run exactly once, each in its own day's file.
//   bench_slow_disk [SECONDS (20)]

#include "core/regional_settings.h"
#include "daylog/detail_log.h"
#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/file_replacer.h"
#include "platform/tone.h"
#include "service/headless_service.h"
#include "service_files.h"
#include "support/recording_error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int WriteDelayMs = 3 * 300; // write, sync, rename
constexpr int EmulationTickMs = 10;

// The disk as a slow card or a busy network share: every whole-file write
// waits before it goes to the disk.
class SlowFileReplacer final : public FileReplacer
{
public:
    bool replace(const QString &path, const QList<QByteArrayView> &pieces, QString &error) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(WriteDelayMs));
        const bool ok = m_disk.replace(path, pieces, error);
        ++writes;
        return ok;
    }
    std::atomic<int> writes{0};

private:
    DiskFileReplacer m_disk;
};

// The system's clock moved by a fixed amount.
class ShiftedClock final : public Clock
{
public:
    explicit ShiftedClock(qint64 shiftMs) : m_shiftMs(shiftMs) {}
    QDateTime now() const override
    {
        return m_system.localTime(QDateTime::currentMSecsSinceEpoch() + m_shiftMs);
    }

private:
    SystemClock m_system;
    qint64 m_shiftMs;
};

// Every second from the newest run's oldest to its newest is there once.
bool consecutive(const QStringList &newestFirst)
{
    for (qsizetype i = 1; i < newestFirst.size(); ++i)
        if (QTime::fromString(newestFirst[i]).secsTo(QTime::fromString(newestFirst[i - 1])) != 1)
            return false;
    return !newestFirst.isEmpty();
}

class NoTone final : public Tone
{
public:
    void beep(int, int) override {}
};

// A port that opens under any name and takes the output letters; the
// emulation asks the box nothing.
class SinkSerial final : public SerialService
{
public:
    void open(const QString &, int) override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    void write(const QByteArray &) override {}
    qint64 bytesWaiting() const override { return 0; }
    QByteArray read(qint64) override { return {}; }
    void discardInput() override {}
    QList<SerialPortEntry> ports() const override { return {}; }

private:
    bool m_open = false;
};

// When a timer's event arrives, before its timeout runs; and how long the
// handlers connected to it took, by a slot connected after the engine's.
class TickWatch final : public QObject
{
public:
    TickWatch(QTimer *timer, const QElapsedTimer &clock) : m_timer(timer), m_clock(clock)
    {
        timer->installEventFilter(this);
        connect(timer, &QTimer::timeout, this, [this] {
            if (measuring)
                longestTickNs = std::max(longestTickNs, m_clock.nsecsElapsed() - m_firedNs);
        });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_timer && event->type() == QEvent::Timer) {
            m_firedNs = m_clock.nsecsElapsed();
            if (measuring)
                firedNs.push_back(m_firedNs);
        }
        return false;
    }
    // The most any tick came after the one before it plus the interval.
    double worstLatenessMs() const
    {
        qint64 worst = 0;
        for (std::size_t i = 1; i < firedNs.size(); ++i)
            worst = std::max(worst,
                             firedNs[i] - firedNs[i - 1] - qint64(m_timer->interval()) * 1'000'000);
        return double(worst) / 1e6;
    }
    double meanGapMs() const
    {
        return firedNs.size() < 2
                   ? 0
                   : double(firedNs.back() - firedNs.front()) / 1e6 / double(firedNs.size() - 1);
    }

    bool measuring = false;
    std::vector<qint64> firedNs;
    qint64 longestTickNs = 0;

private:
    QTimer *m_timer;
    const QElapsedTimer &m_clock;
    qint64 m_firedNs = 0;
};

void runEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // As the service runs.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    useRegionalNumbers();
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (seconds < 3 || seconds > 3600) {
        std::fprintf(stderr, "usage: bench_slow_disk [SECONDS 3..3600]\n");
        return 2;
    }
    constexpr int WarmUpMs = 2000;

    QTemporaryDir dir;
    const QString home = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Midnight halfway through the measured run.
    const QDateTime realNow = QDateTime::currentDateTime();
    const qint64 shiftMs = realNow.msecsTo(QDateTime(realNow.date().addDays(1), QTime(0, 0))) -
                           (WarmUpMs + seconds * 1000 / 2);
    auto clockOwned = std::make_unique<ShiftedClock>(shiftMs);
    const QDate today = clockOwned->now().date();
    const QString dayFile = detailFileName(today);
    const QString nextDayFile = detailFileName(today.addDays(1));
    if (!writeWholeFile(QStringLiteral("Ortavix.dat"), settingsWithRecording(EmulationTickMs)) ||
        !writeWholeFile(dayFile, fullDayFile(today))) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const qint64 startSize = QFileInfo(dayFile).size();

    PlatformServices platform;
    platform.clock = std::move(clockOwned);
    platform.tone = std::make_unique<NoTone>();
    auto reportOwned = std::make_unique<RecordingErrorReport>();
    RecordingErrorReport &report = *reportOwned;
    platform.errors = std::move(reportOwned);
    platform.serial = std::make_unique<SinkSerial>();
    auto filesOwned = std::make_unique<SlowFileReplacer>();
    SlowFileReplacer &files = *filesOwned;
    platform.files = std::move(filesOwned);
    HeadlessService::Options options;
    options.device = QStringLiteral("sink");
    options.emulate = true;
    options.engine.logEvery = std::chrono::seconds(1);

    HeadlessService service(options, std::move(platform));
    QElapsedTimer clock;
    clock.start();
    service.start();
    Engine &engine = service.engine();
    TickWatch supervision(engine.supervisionTimer(), clock);
    TickWatch acquisition(engine.emulationTimer(), clock);
    runEventLoopFor(WarmUpMs);
    const int writesBefore = files.writes;
    supervision.measuring = acquisition.measuring = true;
    runEventLoopFor(seconds * 1000);
    supervision.measuring = acquisition.measuring = false;
    const int writesDuring = files.writes - writesBefore;
    const qsizetype waitingAtEnd = engine.detailLog().unwrittenLines();

    QElapsedTimer stopping;
    stopping.start();
    service.stop(); // the outputs off, the port closed, the day file handed over
    const double stopMs = double(stopping.elapsed());
    stopping.restart();
    engine.detailLog().flush(); // as the exit waits, once the engine is done
    const double exitWaitMs = double(stopping.elapsed());

    const QStringList before = newestRunTimes(dayFile);
    const QStringList after = newestRunTimes(nextDayFile);
    // Both sides of midnight, each whole and in its own file; a second is
    // missing too when the run's lines are far fewer than its seconds.
    const bool bothWhole = consecutive(before) && consecutive(after) &&
                           before.value(0) == QLatin1String("23:59:59") &&
                           after.value(after.size() - 1) == QLatin1String("00:00:00");
    const int runSeconds = (WarmUpMs + seconds * 1000) / 1000;
    const bool enough = before.size() + after.size() >= runSeconds - 1;

    const double superLate = supervision.worstLatenessMs();
    const double acqLate = acquisition.worstLatenessMs();
    const double worst = std::max(superLate, acqLate);
    std::printf("service emulating for %d s (after %d s) across midnight, day file rewritten "
                "every second, each whole-file write %d ms late, on a day file of %.1f MB (%s)\n",
                seconds, WarmUpMs / 1000, WriteDelayMs, double(startSize) / 1e6,
                qPrintable(dir.path()));
    std::printf("whole-file writes during the run: %d; lines waiting for the file at the end: "
                "%lld; the stop took %.1f ms, the exit's wait for the writer after it %.0f ms\n",
                writesDuring, qlonglong(waitingAtEnd), stopMs, exitWaitMs);
    std::printf("supervision tick (every %d ms): %zu ticks, %.1f ms apart on average, worst "
                "%.1f ms late, longest tick %.2f ms\n",
                engine.supervisionTimer()->interval(), supervision.firedNs.size(),
                supervision.meanGapMs(), superLate, double(supervision.longestTickNs) / 1e6);
    std::printf("acquisition tick (every %d ms): %zu ticks, %.2f ms apart on average, worst "
                "%.1f ms late, longest tick %.2f ms\n",
                engine.emulationTimer()->interval(), acquisition.firedNs.size(),
                acquisition.meanGapMs(), acqLate, double(acquisition.longestTickNs) / 1e6);
    std::printf("worst lateness %.1f ms (aim: no tick more than 50 ms late): %s\n", worst,
                worst <= 50 ? "met" : "NOT met");
    std::printf("the day before midnight: %lld lines of this run, %s to %s; the day after: %lld, "
                "%s to %s\n",
                qlonglong(before.size()), qPrintable(before.value(before.size() - 1)),
                qPrintable(before.value(0)), qlonglong(after.size()),
                qPrintable(after.value(after.size() - 1)), qPrintable(after.value(0)));
    std::printf("no second missing, each in its own day's file: %s\n",
                bothWhole && enough ? "yes" : "NO");
    if (!report.texts.isEmpty()) {
        std::printf("the service said:\n");
        for (const QString &t : report.texts)
            std::printf("  %s\n", qPrintable(t));
    }
    QDir::setCurrent(home);
    return 0;
}
