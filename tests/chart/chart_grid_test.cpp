// The redraw: grid rows and voltage labels read back from the chart's pixels.

#include "chart/chart_canvas.h"
#include "chart/chart_font.h"
#include "chart/chart_grid.h"
#include "chart_pictures.h"
#include "core/channel_count.h"
#include "support/test_registry.h"

#include <QTest>

using namespace chartpictures;

namespace {
using Labels = QList<QPair<int, QString>>; // top edge, text
// Larger than every panel used here, so clearing beyond the panel can be seen, and tall enough for
// the lowest expected line at y = 475.
const QSize Bitmap(800, 600);

// Lists, from top to bottom, the rows where column x has exactly the grid colour. Labels use the
// same ink, so x must lie left of them.
QList<int> gridRows(const QImage &image, int x)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(x, y) == Grid)
            rows << y;
    return rows;
}
} // namespace

// Each test starts from a white canvas. White is neither the grid nor the background colour, so a
// pixel the redraw failed to touch shows up.
class ChartGridTest : public QObject
{
    Q_OBJECT
private slots:
    // Full scale lies at y = 25 and 0 V at y = 250, 225 pixels apart, and one more line follows
    // below zero. With 10 lines the step is 22.5, and the offset from 25 is rounded with halves to
    // even: 22.5 gives 22 and row 47, 67.5 gives 68 and row 93. Each label's top edge is 10 pixels
    // above its line.
    void linesAndLabels_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<Labels>("labels");
        // Panel 680 × 265: lines end before R = 640, labels stand at x = 642.
        // clang-format off
        QTest::newRow("10 lines") << "10"
                                  << "10" << QList<int>{25,  47,  70,  93,  115, 137,
                                                        160, 183, 205, 227, 250, 273}
                                  << Labels{{15, "10,0"}, {37, "9,0"},  {60, "8,0"},
                                            {83, "7,0"},  {105, "6,0"}, {127, "5,0"},
                                            {150, "4,0"}, {173, "3,0"}, {195, "2,0"},
                                            {217, "1,0"}, {240, "0,0"}, {263, "-1,0"}};
        // 225 / 3 gives a step of 75 pixels and 10 / 3 a step of 3,33 V. A second decimal appears
        // only where the value needs it.
        QTest::newRow("3 lines")
            << "3"
            << "10" << QList<int>{25, 100, 175, 250, 325}
            << Labels{{15, "10,0"}, {90, "6,67"}, {165, "3,33"}, {240, "0,0"}, {315, "-3,33"}};
        // A count of 0 is taken as 1, so the single step is the whole 225 pixels and the line
        // below zero falls at 475, under the panel's edge.
        QTest::newRow("0 lines draw one") << "0"
                                          << "10" << QList<int>{25, 250, 475}
                                          << Labels{{15, "10,0"}, {240, "0,0"}, {465, "-10,0"}};
        QTest::newRow("negative count draws one")
            << "-4"
            << "5" << QList<int>{25, 250, 475} << Labels{{15, "5,0"}, {240, "0,0"}, {465, "-5,0"}};
        QTest::newRow("texts that are not integers count 1")
            << "abc"
            << "x" << QList<int>{25, 250, 475} << Labels{{15, "1,0"}, {240, "0,0"}, {465, "-1,0"}};
        // clang-format on
    }
    void linesAndLabels()
    {
        QFETCH(QString, lines);
        QFETCH(QString, volts);
        QFETCH(QList<int>, rows);
        QFETCH(Labels, labels);
        ChartCanvas chart(chartFont());
        chart.reset(Bitmap, Qt::white);
        redrawChart({QSize(680, 265), TypedNumber<int>::read(lines), TypedNumber<int>::read(volts),
                     Grid, Back},
                    chart);
        const QImage image = chart.grab();

        // Columns 0 and 639 are the two ends of a line, so equal rows in both show that the lines
        // span the full width.
        QCOMPARE(gridRows(image, 0), rows);
        QCOMPARE(gridRows(image, 639), rows);
        QCOMPARE(gridRows(image, 640), QList<int>{}); // the margin under the labels
        QCOMPARE(image.pixelColor(799, 599), Back);   // the whole bitmap was cleared
        // The whole cell is compared, background included, so a wrong position, font or ground
        // colour fails as well as a wrong text.
        for (const auto &[top, text] : labels) {
            const QImage expected = label(text);
            QVERIFY2(image.copy(QRect(QPoint(642, top), expected.size())) == expected,
                     qPrintable(text));
        }
    }

    // These are the values the redraw leaves in the cursor, which the tick later compares with the
    // settings to decide whether to redraw. They are the limited values, from 1 to 100 for the
    // line count, not the typed ones.
    void memory_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("volts");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<int>("gridLines");
        QTest::addColumn<int>("gridVolts");
        // clang-format off
        QTest::newRow("as typed") << "7"
                                  << "25" << QSize(700, 300) << 7 << 25;
        QTest::newRow("above 100 kept as 100") << "250"
                                               << "10" << QSize(700, 300) << 100 << 10;
        QTest::newRow("0 kept as 1") << "0"
                                     << "10" << QSize(700, 300) << 1 << 10;
        // "1,5" is not rounded or cut to its whole part by some other route; like any text that is
        // not an integer it counts as 1.
        QTest::newRow("not integers kept as 1") << "1,5"
                                                << "abc" << QSize(700, 300) << 1 << 1;
        // No lines fit at this height, yet the memory is still filled in, with the count already
        // raised from 0 to 1.
        QTest::newRow("panel 40 high") << "0"
                                       << "10" << QSize(700, 40) << 1 << 10;
        QTest::newRow("panel 10 high") << "10"
                                       << "10" << QSize(700, 10) << 10 << 10;
        // clang-format on
    }
    void memory()
    {
        QFETCH(QString, lines);
        QFETCH(QString, volts);
        QFETCH(QSize, panel);
        QFETCH(int, gridLines);
        QFETCH(int, gridVolts);
        ChartCanvas chart(chartFont());
        chart.reset(Bitmap, Qt::white);
        redrawChart(
            {panel, TypedNumber<int>::read(lines), TypedNumber<int>::read(volts), Grid, Back},
            chart);
        QCOMPARE(chart.cursor.GridLines, gridLines);
        QCOMPARE(chart.cursor.GridVolts, gridVolts);
        QCOMPARE(chart.cursor.GridHeight, panel.height());
        QCOMPARE(chart.cursor.GridWidth, panel.width());
    }

    // A panel 40 pixels high or less has no room for lines: the redraw only
    // clears, and returns.
    void lowPanelOnlyClears()
    {
        ChartCanvas chart(chartFont());
        chart.reset(Bitmap, Qt::white);
        redrawChart({QSize(700, 40), 10, 10, Grid, Back}, chart);
        // QImage equality compares the format as well as the pixels, so the expected picture is
        // made in RGB32.
        QImage cleared(Bitmap, QImage::Format_RGB32);
        cleared.fill(Back);
        QCOMPARE(chart.grab(), cleared);
    }
};

ORTAVIX_TEST(ChartGridTest)
#include "chart_grid_test.moc"
