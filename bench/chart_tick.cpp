// Time per chart tick on the ring canvas at three panel sizes, and the same
// tick on the copy-scroll model, in one run. Traces are emulated sines at
// 0.5 degree per tick, the clock runs 10 ms per tick, so every tick scrolls
// and ruler marks and clock labels come as they do on screen.

#include "chart/chart_tick.h"
#include "chart/chart_canvas.h"
#include "chart/chart_font.h"
#include "core/channel_count.h"
#include "run_values.h"
#include "support/copy_scroll_chart.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

class Feed
{
public:
    explicit Feed(QSize panel)
    {
        m_in.grid = {panel, 10, 10, QColor(0, 102, 204), QColor(0xC0, 0xC0, 0xC0)};
        m_in.step = 1;
        const QColor colours[] = {Qt::cyan, Qt::blue, Qt::red, Qt::green, Qt::yellow};
        for (int k = 1; k <= ChannelCount; ++k)
            m_in.traceColor[k] = colours[k - 1];
        // A clock without a time zone: local time would look the zone up on
        // every step of the feed, which is not the tick's cost.
        m_in.now = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0), Qt::UTC);
    }
    const ChartTickInput &next()
    {
        m_phase = m_phase >= 360 ? 0.5 : m_phase + 0.5;
        for (int k = 1; k <= ChannelCount; ++k)
            m_in.code[k] =
                int(std::lround(std::sin((m_phase + 72 * (k - 1)) * M_PI / 180) * 512)) + 512;
        m_in.now = m_in.now.addMSecs(10);
        return m_in;
    }

private:
    ChartTickInput m_in;
    double m_phase = 0;
};

void ticks(benchmark::State &state, ChartSurface &chart, QSize panel)
{
    Feed feed(panel);
    // Until the pen reaches the right side every tick scrolls.
    for (int i = 0; i < panel.width(); ++i)
        chartTick(feed.next(), chart);
    for (auto _ : state)
        chartTick(feed.next(), chart);
}

void BM_RingTick(benchmark::State &state)
{
    const QSize panel(int(state.range(0)), int(state.range(1)));
    ChartCanvas chart(chartFont());
    chart.reset(panel, Qt::white);
    ticks(state, chart, panel);
}

void BM_CopyScrollTick(benchmark::State &state)
{
    const QSize panel(int(state.range(0)), int(state.range(1)));
    CopyScrollChart chart(panel, Qt::white);
    ticks(state, chart, panel);
}

// Keeps the median CPU time per tick of each benchmark: the machine may be
// shared, and other programs' load stretches wall time, not CPU time.
} // namespace

BENCHMARK(BM_RingTick)
    ->Args({800, 600})
    ->Args({1920, 1080})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CopyScrollTick)
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunValues reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double small = reporter.medianCpuTime("BM_RingTick/800/600");
    const double middle = reporter.medianCpuTime("BM_RingTick/1920/1080");
    const double large = reporter.medianCpuTime("BM_RingTick/3840/2160");
    const double copy = reporter.medianCpuTime("BM_CopyScrollTick/1920/1080");
    if (small > 0 && middle > 0 && large > 0)
        std::printf("ring tick (median CPU time): %.1f us at 800x600, %.1f us at 1920x1080, %.1f "
                    "us at 3840x2160; "
                    "3840x2160 / 800x600 %.2f (aim: at most 1.50)\n",
                    small, middle, large, large / small);
    if (middle > 0 && copy > 0)
        std::printf("copy-scroll tick at 1920x1080: %.1f us; %.1f times the ring's "
                    "(aim: at least 10)\n",
                    copy, copy / middle);
    benchmark::Shutdown();
    return 0;
}
