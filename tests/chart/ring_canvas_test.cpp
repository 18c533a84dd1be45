// The ring canvas against the copy-scroll model, tick by tick, pixel by pixel:
// sine traces of every width crossing the ring's seam, spikes far off the
// panel, ruler marks, clock labels, a redraw and resizes in between.

#include "chart/chart_canvas.h"
#include "chart/chart_font.h"
#include "chart/chart_tick.h"
#include "chart_pictures.h"
#include "core/channel_count.h"
#include "support/copy_scroll_chart.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>

using namespace chartpictures;

namespace {
struct Event {
    int tick;
    QSize panel; // the panel from this tick on; an empty size: a redraw instead
};
using Events = QList<Event>;

ChartTickInput inputAt(int tick, QSize panel, int step, const Clock &clock)
{
    ChartTickInput in;
    in.grid = {panel, 10, 10, Grid, Back};
    in.step = step;
    const QColor colours[] = {Qt::cyan, Qt::blue, Qt::red, Qt::green, Qt::yellow};
    for (int k = 1; k <= ChannelCount; ++k) {
        const double phase = (tick * 1.7 + 72 * (k - 1)) * M_PI / 180;
        in.code[k] = int(std::lround(std::sin(phase * (1 + k % 3)) * 512)) + 512;
        in.lineWidth[k] = (tick / 40 + 2 * k) % 11;
        in.traceColor[k] = colours[k - 1];
    }
    if (tick % 97 == 0)
        in.code[3] = 65535;                         // off the top of the bitmap and back
    in.offsetStep[5] = tick % 300 < 150 ? 0 : -100; // half of it below the panel
    in.now = clock.now();
    return in;
}
} // namespace

Q_DECLARE_METATYPE(Events)

class RingCanvasTest : public QObject
{
    Q_OBJECT
private slots:
    void matchesCopyScroll_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QSize>("bitmap");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<Events>("events");
        // Shrinking makes one tick scroll many times; growing leaves the pen
        // far left of the new margin.
        const Events resizes{{1200, QSize(300, 200)}, {1700, {}}, {2200, QSize(460, 280)}};
        // clang-format off
        QTest::newRow("step 1") << 1 << QSize(480, 300) << QSize(400, 240) << 3000 << resizes;
        QTest::newRow("step 3") << 3 << QSize(480, 300) << QSize(400, 240) << 3000 << resizes;
        QTest::newRow("panel beyond the bitmap")
            << 2 << QSize(300, 200) << QSize(340, 230) << 1500 << Events{{700, {}}};
        // clang-format on
    }
    void matchesCopyScroll()
    {
        QFETCH(int, step);
        QFETCH(QSize, bitmap);
        QFETCH(QSize, panel);
        QFETCH(int, ticks);
        QFETCH(Events, events);

        ManualClock clock(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 50)));
        ChartCanvas ring(chartFont());
        ring.reset(bitmap, Back);
        CopyScrollChart model(bitmap, Back);
        int labels = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            for (const Event &e : events) {
                if (e.tick != tick)
                    continue;
                if (e.panel.isEmpty()) {
                    const ChartGridInput grid{panel, 10, 10, Grid, Back};
                    redrawChart(grid, ring);
                    redrawChart(grid, model);
                } else {
                    panel = e.panel;
                }
            }
            const ChartTickInput in = inputAt(tick, panel, step, clock);
            const int second = model.cursor.LabelSecond;
            chartTick(in, ring);
            chartTick(in, model);
            labels += model.cursor.LabelSecond != second;
            clock.advanceMs(37);

            const QImage shown = ring.grab();
            if (shown != model.image())
                QFAIL(qPrintable(QStringLiteral("tick %1: %2")
                                     .arg(tick)
                                     .arg(firstDifference(shown, model.image()))));
        }
        QCOMPARE(ring.cursor.PlotX, model.cursor.PlotX);
        QVERIFY(labels > 10); // clock labels were drawn all along
    }
};

ORTAVIX_TEST(RingCanvasTest)
#include "ring_canvas_test.moc"
