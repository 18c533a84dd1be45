// The chart widget: what it shows equals the copy-scroll model, and it
// repaints at most once per screen frame however often the chart changes.

#include "chart/chart_grid.h"
#include "chart/chart_image.h"
#include "chart/chart_tick.h"
#include "chart_pictures.h"
#include "core/channel_count.h"
#include "support/copy_scroll_chart.h"
#include "support/paint_counter.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTest>

using namespace chartpictures;

namespace {

ChartTickInput input(QSize panel, int tick)
{
    ChartTickInput in;
    in.grid = {panel, 10, 10, Grid, Back};
    in.step = 2;
    for (int k = 1; k <= ChannelCount; ++k) {
        in.code[k] = (tick * 7 + k * 200) % 1025;
        in.traceColor[k] = QColor::fromHsv(k * 60, 255, 255);
        in.lineWidth[k] = k - 1;
    }
    in.now = QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)).addMSecs(tick * 45);
    return in;
}
} // namespace

class ChartImageTest : public QObject
{
    Q_OBJECT
private slots:
    void resetMakesAFilledPicture()
    {
        ChartImage image;
        image.reset(QSize(320, 200), Back);
        QCOMPARE(image.size(), QSize(320, 200));
        QCOMPARE(image.canvas().size(), QSize(320, 200));
        QCOMPARE(image.canvas().pixelColor(319, 199), Back);
    }

    // The panel shows the top-left part of the picture: what the window
    // holds on screen, frame after frame of scrolling, a redraw and a
    // smaller panel in between, equals the copy-scroll model there.
    void screenShowsTheModel()
    {
        const QSize bitmap(500, 320);
        QSize panelSize(420, 260);
        QWidget panel;
        panel.resize(panelSize);
        auto *image = new ChartImage(&panel);
        image->reset(bitmap, Back);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        PaintCounter counter;
        image->installEventFilter(&counter);

        CopyScrollChart model(bitmap, Back);
        const auto onScreen = [&panel] {
            return panel.screen()
                ->grabWindow(panel.winId())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        };
        for (int tick = 0; tick < 600; ++tick) {
            if (tick == 300) {
                redrawChart({panelSize, 7, 10, Grid, Back}, image->chart());
                redrawChart({panelSize, 7, 10, Grid, Back}, model);
            }
            if (tick == 450)
                panelSize = QSize(360, 240); // the ring is made anew, narrower
            chartTick(input(panelSize, tick), image->chart());
            chartTick(input(panelSize, tick), model);
            if (tick % 5 == 4) { // let a frame pass: the scroll is shown in steps
                const int paints = counter.paints;
                QVERIFY(QTest::qWaitFor([&] { return counter.paints > paints; }));
            }
            if (tick % 50 == 49) {
                const QImage expected = model.image().copy(QRect(QPoint(0, 0), panel.size()));
                QTRY_VERIFY2(onScreen() == expected,
                             qPrintable(QStringLiteral("tick %1: ").arg(tick) +
                                        firstDifference(onScreen(), expected)));
            }
        }
    }

    void repaintsAtMostOncePerFrame()
    {
        ChartImage image;
        image.reset(QSize(400, 300), Back);
        image.show();
        QVERIFY(QTest::qWaitForWindowExposed(&image));
        PaintCounter counter;
        image.installEventFilter(&counter);

        QElapsedTimer clock;
        clock.start();
        int tick = 0;
        while (clock.elapsed() < 200) {
            chartTick(input(image.size(), tick++), image.chart());
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(counter.paints > 0);
        const qreal hz = image.screen()->refreshRate();
        const qint64 frames = qint64(clock.elapsed() * hz / 1000);
        // Timers may fire a little early; twice the frame rate is still far
        // below one repaint per tick.
        QVERIFY2(counter.paints <= 2 * frames + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 frames, %3 ticks")
                                .arg(counter.paints)
                                .arg(frames)
                                .arg(tick)));
        QVERIFY(tick > 4 * frames);
    }
};

ORTAVIX_TEST(ChartImageTest)
#include "chart_image_test.moc"
