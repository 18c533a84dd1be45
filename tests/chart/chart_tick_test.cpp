// The tick's drawing steps on their own: trace heights, segment widths, the
// time ruler, the clock label, the redraw check and steps below one pixel.

#include "chart/chart_canvas.h"
#include "chart/chart_font.h"
#include "chart/chart_tick.h"
#include "chart_pictures.h"
#include "core/channel_count.h"
#include "support/test_registry.h"

#include <QTest>

using namespace chartpictures;

namespace {
const QSize Bitmap(800, 600);
const QSize Panel(680, 265);
const QColor Trace(0xFF, 0x00, 0x00);
const QColor Others(0x00, 0xFF, 0x00);

// Every trace flat on the 0 V line (y = 250) from the start, far from the
// ruler and the labels, at a time whose second matches LabelSecond.
ChartTickInput flatInput(int step, int traced = 1)
{
    ChartTickInput in;
    in.grid = {Panel, 10, 10, Grid, Back};
    in.step = step;
    for (int k = 1; k <= ChannelCount; ++k)
        in.traceColor[k] = k == traced ? Trace : Others;
    in.now = QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0));
    return in;
}

struct Chart {
    ChartCanvas canvas{chartFont()};
    ChartCursor &s = canvas.cursor;
    Chart()
    {
        canvas.reset(Bitmap, Back);
        s.TraceY.fill(250);
    }
    void ticks(const ChartTickInput &in, int n)
    {
        for (int i = 0; i < n; ++i)
            chartTick(in, canvas);
    }
};

QList<int> columnsIn(const QImage &image, int y, int width, const QColor &colour)
{
    QList<int> columns;
    for (int x = 0; x < width; ++x)
        if (image.pixelColor(x, y) == colour)
            columns << x;
    return columns;
}
} // namespace

class ChartTickTest : public QObject
{
    Q_OBJECT
private slots:
    void traceHeight_data()
    {
        QTest::addColumn<int>("panelHeight");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("y");
        // clang-format off
        QTest::newRow("512 codes: 152.5 rounds to even") << 265 << 512 << 0 << 137;
        QTest::newRow("0 codes on the 0 V line") << 265 << 0 << 0 << 250;
        QTest::newRow("1024 codes on the top line") << 265 << 1024 << 0 << 25;
        QTest::newRow("offset +100 at 0 codes: half scale") << 265 << 0 << 100 << 137;
        QTest::newRow("offset -100 at 0 codes: below the panel") << 265 << 0 << -100 << 363;
        QTest::newRow("one offset step is 5.12 codes") << 265 << 0 << 1 << 249;
        QTest::newRow("582.5 rounds down to even") << 600 << 32 << 0 << 567;
        QTest::newRow("wire maximum far above") << 265 << 65535 << 0 << -14150;
        // clang-format on
    }
    void traceHeight()
    {
        QFETCH(int, panelHeight);
        QFETCH(int, code);
        QFETCH(int, offset);
        QFETCH(int, y);
        QCOMPARE(::traceHeight(correctedCode(code, offset), panelHeight), y);

        // The tick draws there: a flat trace at that height from the start,
        // drawn last of the five.
        Chart c;
        ChartTickInput in = flatInput(1, 5);
        in.code[5] = code;
        in.offsetStep[5] = offset;
        in.grid.panel.setHeight(panelHeight);
        c.s.TraceY[5] = y;
        c.ticks(in, 20);
        QCOMPARE(c.s.TraceY[5], y);
        if (y >= 0 && y < Bitmap.height())
            QCOMPARE(c.canvas.grab().pixelColor(10, y), Trace);
    }

    void segmentWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        // clang-format off
        QTest::newRow("0 draws one pixel") << 0 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("5") << 5 << 5;
        QTest::newRow("10") << 10 << 10;
        // clang-format on
    }
    void segmentWidth()
    {
        QFETCH(int, width);
        QFETCH(int, rows);
        Chart c;
        ChartTickInput in = flatInput(1);
        in.code[1] = 512; // y = 137
        in.lineWidth[1] = width;
        c.s.TraceY[1] = 137;
        c.ticks(in, 30);
        const QImage image = c.canvas.grab();
        int count = 0;
        for (int y = 100; y < 180; ++y)
            count += image.pixelColor(15, y) == Trace;
        QCOMPARE(count, rows);
        QCOMPARE(image.pixelColor(15, 137), Trace);
    }

    // A one-pixel segment leaves out its end point: after one tick only the
    // start column is drawn.
    void thinSegmentEndsBeforeItsEndPoint()
    {
        Chart c;
        ChartTickInput in = flatInput(4);
        in.code[1] = 512;
        c.s.TraceY[1] = 137;
        c.ticks(in, 1);
        QCOMPARE(columnsIn(c.canvas.grab(), 137, 10, Trace), (QList<int>{0, 1, 2, 3}));
    }

    void rulerMarks_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<int>>("columns"); // grid-coloured columns of row 18 below x = 60
        // clang-format off
        QTest::newRow("step 1: every 5, every fifth 2 wide")
            << 1 << QList<int>{5, 10, 15, 20, 24, 25, 30, 35, 40, 45, 49, 50, 55};
        QTest::newRow("step 3: every 6")
            << 3 << QList<int>{6, 12, 18, 24, 29, 30, 36, 42, 48, 54, 59};
        QTest::newRow("step 5: every tick")
            << 5 << QList<int>{5, 10, 15, 20, 24, 25, 30, 35, 40, 45, 49, 50, 55};
        QTest::newRow("step 7: every tick") << 7 << QList<int>{7, 14, 21, 28, 34, 35, 42, 49, 56};
        // clang-format on
    }
    void rulerMarks()
    {
        QFETCH(int, step);
        QFETCH(QList<int>, columns);
        Chart c;
        c.ticks(flatInput(step), 70 / step + 1);
        const QImage image = c.canvas.grab();
        QCOMPARE(columnsIn(image, 18, 60, Grid), columns);
        // Each mark runs from y = 14 to 21.
        const int x = columns.first();
        for (int y = 12; y < 24; ++y)
            QCOMPARE(image.pixelColor(x, y) == Grid, y >= 14 && y <= 21);
    }

    void clockLabel_data()
    {
        QTest::addColumn<int>("labelAcc");
        QTest::addColumn<int>("labelSecond");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<int>("labelAccAfter");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale ru(QLocale::Russian, QLocale::Russia);
        // clang-format off
        QTest::newRow("past 50 pixels, new second") << 50 << 55 << true << 0 << ru << "09:04:56";
        QTest::newRow("past 50 pixels, same second: tried again later")
            << 50 << 56 << false << 51 << ru << "09:04:56";
        QTest::newRow("50 pixels are not past 50") << 49 << 55 << false << 50 << ru << "09:04:56";
        QTest::newRow("regional time separator")
            << 50 << 55 << true << 0 << QLocale(QLocale::Finnish) << "09.04.56";
        // clang-format on
    }
    void clockLabel()
    {
        QFETCH(int, labelAcc);
        QFETCH(int, labelSecond);
        QFETCH(bool, drawn);
        QFETCH(int, labelAccAfter);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        Chart c;
        c.s.PlotX = 100;
        c.s.RulerAcc = -100; // no ruler mark near the label
        c.s.LabelAcc = labelAcc;
        c.s.LabelSecond = labelSecond;
        ChartTickInput in = flatInput(1);
        in.now = QDateTime(QDate(2026, 12, 15), QTime(9, 4, 56));
        in.locale = locale;
        c.ticks(in, 1);
        QCOMPARE(c.s.LabelAcc, labelAccAfter);
        QCOMPARE(c.s.LabelSecond, drawn ? 56 : labelSecond);

        // The label's top-left corner is 45 pixels left of the pen (x = 101).
        const QImage drawing = label(text);
        const QImage there = c.canvas.grab().copy(QRect(QPoint(56, 0), drawing.size()));
        if (drawn) {
            QCOMPARE(there, drawing);
        } else {
            QImage blank(drawing.size(), QImage::Format_RGB32);
            blank.fill(Back);
            QCOMPARE(there, blank);
        }
    }

    // Settings that differ from the grid memory clear the chart at the next
    // tick: the segment of the first tick is then gone.
    void redrawCheck_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<bool>("redrawn");
        // clang-format off
        QTest::newRow("unchanged") << "10"
                                   << "10" << Panel << false;
        QTest::newRow("100 lines") << "100"
                                   << "10" << Panel << false;
        QTest::newRow("full scale not an integer") << "10"
                                                   << "abc" << Panel << true;
        QTest::newRow("0 lines") << "0"
                                 << "10" << Panel << true;
        QTest::newRow("above 100 lines") << "150"
                                         << "10" << Panel << true;
        QTest::newRow("panel resized") << "10"
                                       << "10" << QSize(681, 265) << true;
        // clang-format on
    }
    void redrawCheck()
    {
        QFETCH(QString, lines);
        QFETCH(QString, volts);
        QFETCH(QSize, panel);
        QFETCH(bool, redrawn);
        Chart c;
        ChartTickInput in = flatInput(1);
        in.grid.lineCount = TypedNumber<int>::read(lines);
        in.grid.fullScale = TypedNumber<int>::read(volts);
        in.code[1] = 512;
        c.s.TraceY[1] = 137;
        c.ticks(in, 1);
        QCOMPARE(c.canvas.grab().pixelColor(0, 137), Trace);
        in.grid.panel = panel;
        c.ticks(in, 1);
        QCOMPARE(c.canvas.grab().pixelColor(0, 137) != Trace, redrawn);
    }

    // A step of 0 or below draws as 1, and the scroll ends even on a panel
    // too narrow for the pen.
    void stepBelowOne_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("plotX");
        // clang-format off
        QTest::newRow("0") << 0 << 680 << 11;
        QTest::newRow("negative") << -3 << 680 << 11;
        QTest::newRow("0 on a narrow panel") << 0 << 30 << -17;
        // clang-format on
    }
    void stepBelowOne()
    {
        QFETCH(int, step);
        QFETCH(int, width);
        QFETCH(int, plotX);
        Chart c;
        c.s.PlotX = 10;
        ChartTickInput in = flatInput(step);
        in.grid.panel.setWidth(width);
        c.ticks(in, 1);
        QCOMPARE(c.s.PlotX, plotX);
        QCOMPARE(c.s.RulerAcc, 1);
    }
};

ORTAVIX_TEST(ChartTickTest)
#include "chart_tick_test.moc"
