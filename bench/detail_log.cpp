// The detail log's step as the engine's thread feels it, on a full day's file
// (86,400 data lines, about 6.8 MB) against a 100-line one, in one run. The
// step only adds its line to memory and the journal; the day file is
// rewritten whole on the writer's thread, here once per second. Each step
// comes a second after the one before, once the rewrite it started is done,
// as at the real pace on a disk that keeps up. Also the writer's time for one
// whole rewrite at a full day, beside a bare read and write of the same file.
// Each benchmark records the time of every call and reports the median.

#include "daylog/detail_log.h"
#include "core/live_values.h"
#include "core/regional_settings.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_controls.h"
#include "daylog/detail_log_text.h"
#include "platform/error_report.h"
#include "platform/file_replacer.h"
#include "run_values.h"
#include "support/manual_clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QDate Day(2007, 12, 31);
constexpr int FullDayLines = 86400;
constexpr int SmallDayLines = 100;

class Controls final : public DetailLogControls
{
public:
    TypedNumber<int> fullScale() const override { return 10; }
    bool recordingOn() const override { return recording; }
    void setRecordingOn(bool on) override { recording = on; }
    bool running() const override { return true; }
    bool recording = true;
};

class FailingReport final : public ErrorReport
{
public:
    void report(const QString &text) override { qFatal("detail log: %s", qPrintable(text)); }
};

// The disk, counting the whole-file writes it has finished, so that the bench
// can wait for the writer without taking its result.
class CountingReplacer final : public FileReplacer
{
public:
    bool replace(const QString &path, const QList<QByteArrayView> &pieces, QString &error) override
    {
        const bool ok = m_disk.replace(path, pieces, error);
        {
            std::lock_guard lock(m_mutex);
            ++m_done;
        }
        m_changed.notify_all();
        return ok;
    }
    long done() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Waits until `count` writes have finished; false after a second without.
    bool waitFor(long count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(1), [&] { return m_done >= count; });
    }

private:
    DiskFileReplacer m_disk;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    long m_done = 0;
};

// A day's file: header, `count` lines one per second newest first ending at
// 23:59:59, separator.
QByteArray dayOf(int count)
{
    QStringList lines = detailHeaderLines(Day).mid(0, 6);
    lines.reserve(count + 7);
    for (int s = 86399; s >= 86400 - count; --s) {
        lines << detailDataLine({regionalTimeText(QTime(0, 0).addSecs(s)), "01,250", "02,250",
                                 "03,250", "04,250", "05,250", "1", "0", "0", "1", "0", "0"});
    }
    lines << detailSeparatorLine();
    return encodeCrLfLines(lines);
}

struct DayFile {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    explicit DayFile(int lines)
    {
        path = dir.filePath(detailFileName(Day));
        QFile f(path);
        const QByteArray bytes = dayOf(lines);
        size = bytes.size();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Times call() on every iteration; between() runs untimed after it.
template <class F, class G> void timeCalls(benchmark::State &state, F call, G between)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        between();
    }
    state.counters["median_ms"] = median(ms);
    double sum = 0;
    for (double v : ms)
        sum += v;
    state.counters["mean_ms"] = ms.empty() ? 0 : sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    state.counters["p99_ms"] = ms.empty() ? 0 : ms[ms.size() * 99 / 100];
}

template <class F> void timeCalls(benchmark::State &state, F call)
{
    timeCalls(state, call, [] {});
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The least a whole rewrite can do: read the file whole and write it whole.
void BM_BareReadWrite(benchmark::State &state)
{
    DayFile day(FullDayLines);
    timeCalls(state, [&] {
        const QByteArray bytes = readAll(day.path);
        QFile f(day.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    });
}

// The same with the write going to a temporary file renamed over the old one,
// which is how the writer writes.
void BM_BareReadSafeWrite(benchmark::State &state)
{
    DayFile day(FullDayLines);
    timeCalls(state, [&] {
        const QByteArray bytes = readAll(day.path);
        QSaveFile f(day.path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            state.SkipWithError("write failed");
    });
}

struct LogRig {
    DayFile day;
    LiveValues live;
    Controls controls;
    ManualClock clock{QDateTime(Day, QTime(0, 0, 0, 250))};
    FailingReport errors;
    CountingReplacer files;
    DetailLog log{live, controls, clock, errors, files, day.dir.path()};
    explicit LogRig(int lines, std::chrono::seconds period) : day(lines)
    {
        for (int k = 1; k <= ChannelCount; ++k)
            live.volts[k] = k + 0.25;
        log.setRewritePeriod(period);
        // The first step looks at the file's head; its rewrite reads the file.
        log.logReadings();
        log.waitForWriter();
        written = files.done();
    }
    // Until the rewrite the last step started, if it started one, has been
    // written. Its result is handed back a moment after the write; the next
    // step takes it. A step that came before that moment starts no rewrite,
    // and the wait for one ends after a second: counted in `late`.
    void letWriterFinish()
    {
        if (log.unwrittenLines() == 0)
            return;
        if (!files.waitFor(written + 1))
            ++late;
        written = files.done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int late = 0;
    long written = 0; // whole-file writes finished when the last step began
};

// Writes over as much memory as a rewrite of a full day moves (the file read
// or kept, and shifted by one line), so that the next step finds the caches
// as such a rewrite leaves them.
void emptyCaches()
{
    static std::vector<char> scratch(24 << 20);
    static char round = 0;
    std::fill(scratch.begin(), scratch.end(), ++round);
    benchmark::DoNotOptimize(scratch.data());
}

// A new second on every call: each step adds a line and hands the writer a
// rewrite, which then runs beside the bench.
void logNewSecond(benchmark::State &state, int lines, bool coldCaches = false)
{
    LogRig rig(lines, std::chrono::seconds(1));
    timeCalls(
        state,
        [&] {
            rig.clock.advanceMs(1000);
            rig.log.logReadings();
        },
        [&] {
            rig.letWriterFinish();
            if (coldCaches)
                emptyCaches();
        });
    rig.log.flush();
    state.counters["writer_late"] = rig.late;
}

void BM_LogStepFullDay(benchmark::State &state)
{
    logNewSecond(state, FullDayLines);
}

void BM_LogStepSmallDay(benchmark::State &state)
{
    logNewSecond(state, SmallDayLines);
}

// The small day again, with the caches emptied before each step as a full
// day's rewrite on the other core empties them: what remains of the full
// day's extra time is the log's own.
void BM_LogStepSmallDayColdCaches(benchmark::State &state)
{
    logNewSecond(state, SmallDayLines, true);
}

// The real pace: a tick every half second, a line on every other one.
void BM_LogHalfSecondTicksFullDay(benchmark::State &state)
{
    LogRig rig(FullDayLines, std::chrono::seconds(1));
    timeCalls(
        state,
        [&] {
            rig.clock.advanceMs(500);
            rig.log.logReadings();
        },
        [&] { rig.letWriterFinish(); });
    rig.log.flush();
}

// Recording off while acquisition runs: the guarded separator finds the run
// closed and changes nothing.
void BM_LogOffWhileRunning(benchmark::State &state)
{
    LogRig rig(FullDayLines, std::chrono::seconds(1));
    rig.controls.recording = false;
    rig.log.logReadings();
    rig.log.flush();
    timeCalls(state, [&] {
        rig.clock.advanceMs(500);
        rig.log.logReadings();
    });
}

// The writer's whole rewrite at a full day: one line waiting, then flush().
// The rewrite period is a day, so the step itself starts none.
void BM_FlushFullDay(benchmark::State &state)
{
    LogRig rig(FullDayLines, std::chrono::seconds(86400));
    rig.clock.advanceMs(1000);
    rig.log.logReadings();
    timeCalls(
        state, [&] { rig.log.flush(); },
        [&] {
            rig.clock.advanceMs(1000);
            rig.log.logReadings();
        });
}

// The same after another program touched the file: the writer reads it again.
void BM_FlushFullDayAfterOutsideChange(benchmark::State &state)
{
    LogRig rig(FullDayLines, std::chrono::seconds(86400));
    QDateTime stamp = QDateTime::currentDateTime();
    const auto addLineAndTouch = [&] {
        rig.clock.advanceMs(1000);
        rig.log.logReadings();
        QFile file(rig.day.path);
        stamp = stamp.addSecs(1);
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(stamp, QFileDevice::FileModificationTime))
            state.SkipWithError("cannot touch the day file");
    };
    addLineAndTouch();
    timeCalls(
        state, [&] { rig.log.flush(); }, addLineAndTouch);
}
} // namespace

BENCHMARK(BM_BareReadWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareReadSafeWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LogStepFullDay)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LogStepSmallDay)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LogStepSmallDayColdCaches)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_LogHalfSecondTicksFullDay)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LogOffWhileRunning)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_FlushFullDay)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FlushFullDayAfterOutsideChange)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    RunValues reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.counter("LogStepFullDay/", "median_ms");
    const double small = reporter.counter("LogStepSmallDay/", "median_ms");
    const double flush = reporter.counter("FlushFullDay/", "median_ms");
    const double bare = reporter.counter("BareReadWrite", "median_ms");
    const double bareSafe = reporter.counter("BareReadSafeWrite", "median_ms");
    // Every other half-second tick adds a line, so its median means little.
    const double half = reporter.counter("LogHalfSecondTicksFullDay", "mean_ms");
    std::printf("files in %s (TMPDIR chooses)\n", qPrintable(QDir::tempPath()));
    if (full > 0 && small > 0) {
        const double ratio = full / small;
        std::printf("engine thread, median per step: full day (%d lines) %.4f ms, %d lines "
                    "%.4f ms, ratio %.2f (aim: at most 1.5): %s\n",
                    FullDayLines, full, SmallDayLines, small, ratio,
                    ratio <= 1.5 ? "met" : "NOT met");
        if (const double late = reporter.counter("LogStepFullDay/", "writer_late") +
                                reporter.counter("LogStepSmallDay/", "writer_late");
            late > 0)
            std::printf("  (%.0f steps came before the writer had handed back its result)\n", late);
        std::printf("  99th percentile: full day %.4f ms, %d lines %.4f ms; %d lines with the "
                    "caches emptied before each step as a full day's rewrite empties them %.4f "
                    "ms median (information)\n",
                    reporter.counter("LogStepFullDay/", "p99_ms"), SmallDayLines,
                    reporter.counter("LogStepSmallDay/", "p99_ms"), SmallDayLines,
                    reporter.counter("LogStepSmallDayColdCaches", "median_ms"));
        std::printf("  half-second ticks on a full day %.4f ms on average; recording off %.4f "
                    "ms median\n",
                    half, reporter.counter("LogOffWhileRunning", "median_ms"));
    }
    if (flush > 0) {
        std::printf("writer thread, one whole rewrite at a full day (flush after one line): "
                    "%.2f ms median; %.2f ms after another program touched the file "
                    "(information)\n",
                    flush, reporter.counter("FlushFullDayAfterOutsideChange", "median_ms"));
        if (bare > 0 && bareSafe > 0)
            std::printf("  bare read and write %.2f ms, bare read and safe write %.2f ms\n", bare,
                        bareSafe);
    }
    benchmark::Shutdown();
    return 0;
}
