// The detail log step on a full day's file (86,400 data lines, about 6.8 MB),
// beside a bare read and write of the same file, in one run. Each benchmark
// records the time of every call and reports the median.

#include "daylog/detail_log.h"
#include "core/live_values.h"
#include "core/regional_settings.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_controls.h"
#include "daylog/detail_log_text.h"
#include "platform/clock.h"
#include "platform/error_report.h"
#include "run_values.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const QDate Day(2007, 12, 31);

class Controls final : public DetailLogControls
{
public:
    QString fullScaleText() const override { return QStringLiteral("10"); }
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

// A full day: header, one line per second of the day newest first, separator.
QByteArray fullDay()
{
    QStringList lines = detailHeaderLines(Day).mid(0, 6);
    lines.reserve(86400 + 7);
    for (int s = 86399; s >= 0; --s) {
        lines << detailDataLine({regionalTimeText(QTime(0, 0).addSecs(s)), "01,250", "02,250",
                                 "03,250", "04,250", "05,250", "1", "0", "0", "1", "0", "0"});
    }
    lines << detailSeparatorLine();
    return encodeCrLfLines(lines);
}

struct DayFile {
    QTemporaryDir dir;
    QString path;
    DayFile()
    {
        path = dir.filePath(detailFileName(Day));
        QFile f(path);
        const QByteArray bytes = fullDay();
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F> void timeCalls(benchmark::State &state, F call)
{
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    state.counters["median_ms"] = median(ms);
    double sum = 0;
    for (double v : ms)
        sum += v;
    state.counters["mean_ms"] = ms.empty() ? 0 : sum / double(ms.size());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The least any step can do: read the file whole and write it whole.
void BM_BareReadWrite(benchmark::State &state)
{
    DayFile day;
    timeCalls(state, [&] {
        const QByteArray bytes = readAll(day.path);
        QFile f(day.path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            state.SkipWithError("write failed");
    });
}

// The same with the write going to a temporary file renamed over the old one,
// which is how the log writes.
void BM_BareReadSafeWrite(benchmark::State &state)
{
    DayFile day;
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
    ManualClock clock{QDateTime(Day, QTime(12, 0, 0, 250))};
    FailingReport errors;
    DetailLog log{live, controls, clock, errors, day.dir.path()};
    LogRig()
    {
        for (int k = 1; k <= ChannelCount; ++k)
            live.voltageTexts[k] = QString::number(k) + ",25";
    }
};

// A new second on every call: each call adds a line and rewrites the file.
void BM_LogNewLine(benchmark::State &state)
{
    LogRig rig;
    rig.log.logReadings(); // the first step decodes the whole file
    timeCalls(state, [&] {
        rig.clock.advanceMs(1000);
        rig.log.logReadings();
    });
}

// The real pace: a tick every half second, a line on every other one.
void BM_LogHalfSecondTicks(benchmark::State &state)
{
    LogRig rig;
    rig.log.logReadings();
    timeCalls(state, [&] {
        rig.clock.advanceMs(500);
        rig.log.logReadings();
    });
}

// Recording off while acquisition runs: the guarded separator finds the run
// closed and changes nothing.
void BM_LogOffWhileRunning(benchmark::State &state)
{
    LogRig rig;
    rig.controls.recording = false;
    rig.log.logReadings();
    timeCalls(state, [&] {
        rig.clock.advanceMs(500);
        rig.log.logReadings();
    });
}

// A step that has to decode the file, as after another program changed it.
void BM_LogAfterOutsideChange(benchmark::State &state)
{
    LogRig rig;
    rig.log.logReadings();
    timeCalls(state, [&] {
        rig.log.dropWorkingCopy();
        rig.clock.advanceMs(1000);
        rig.log.logReadings();
    });
}

} // namespace

BENCHMARK(BM_BareReadWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_BareReadSafeWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LogNewLine)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LogHalfSecondTicks)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_LogOffWhileRunning)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_LogAfterOutsideChange)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    benchmark::Initialize(&argc, argv);
    RunValues reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double bare = reporter.counter("BareReadWrite", "median_ms");
    const double bareSafe = reporter.counter("BareReadSafeWrite", "median_ms");
    const double line = reporter.counter("LogNewLine", "median_ms");
    // Every other half-second tick writes, so its median means little: mean.
    const double half = reporter.counter("LogHalfSecondTicks", "mean_ms");
    if (bare > 0 && line > 0) {
        std::printf("median per call: Log adding a line %.2f ms, bare read and write %.2f ms, "
                    "ratio %.2f (aim: at most 2)\n",
                    line, bare, line / bare);
        std::printf("  bare read and safe write %.2f ms (Log/that %.2f); half-second ticks "
                    "%.2f ms on average; recording off %.3f ms; after an outside change %.2f ms\n",
                    bareSafe, bareSafe > 0 ? line / bareSafe : 0.0, half,
                    reporter.counter("LogOffWhileRunning", "median_ms"),
                    reporter.counter("LogAfterOutsideChange", "median_ms"));
    }
    benchmark::Shutdown();
    return 0;
}
