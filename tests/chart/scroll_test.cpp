// Scrolling in place, on the ring canvas and on the copy-scroll model, against
// columns worked out by hand: ten columns numbered 0..9, two rows.

#include "chart/chart_canvas.h"
#include "chart/chart_font.h"
#include "support/copy_scroll_chart.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
// Encodes a digit as a red level in steps of 20, so 9 becomes 180 and digits() can read it back by
// dividing by 20.
QColor digitColour(int d)
{
    return QColor(d * 20, 0, 0);
}

// Paints columns "0123456789", then scrolls.
void scrolled(ChartSurface &chart, int right, int bottom, int step, int times, int calls)
{
    for (int x = 0; x < 10; ++x)
        chart.fillRect(QRect(x, 0, 1, 2), digitColour(x));
    // Repeats whole calls, while times asks for several copies within one call; the rows below
    // expect both ways to give the same picture.
    for (int i = 0; i < calls; ++i)
        chart.scrollLeft(right, bottom, step, times);
}

// Turns each pixel row into a string of digits. A white pixel would read 255 / 20 = 12 and show as
// '<', so an unpainted column cannot pass for a digit.
QStringList digits(const QImage &image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y) {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += QChar('0' + qRed(image.pixel(x, y)) / 20);
        rows << row;
    }
    return rows;
}
} // namespace

class ScrollTest : public QObject
{
    Q_OBJECT
private slots:
    // Columns from right on stay put. Inside the area, everything moves left by step and the last
    // step columns keep their old content: with right 8 and step 2, columns 2 to 7 land on 0 to 5,
    // and 6 and 7 remain, giving 23456767 and then 89.
    void columns_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("second");
        // clang-format off
        QTest::newRow("step 1") << 8 << 2 << 1 << 1 << 1 << "1234567789"
                                << "1234567789";
        QTest::newRow("step 2") << 8 << 2 << 2 << 1 << 1 << "2345676789"
                                << "2345676789";
        QTest::newRow("three copies at once") << 8 << 2 << 2 << 3 << 1 << "6767676789"
                                              << "6767676789";
        QTest::newRow("three copies one by one") << 8 << 2 << 2 << 1 << 3 << "6767676789"
                                                 << "6767676789";
        // The first copy turns 01234567 into 34567567, the second turns that into 67567567.
        QTest::newRow("step 3 twice") << 8 << 2 << 3 << 2 << 1 << "6756756789"
                                      << "6756756789";
        QTest::newRow("step 3 twice one by one") << 8 << 2 << 3 << 1 << 2 << "6756756789"
                                                 << "6756756789";
        // From the second copy on, the area repeats its last three columns, 567, so 38 further
        // copies change nothing.
        QTest::newRow("more copies than columns") << 8 << 2 << 3 << 40 << 1 << "6756756789"
                                                  << "6756756789";
        QTest::newRow("rows from bottom on stay") << 8 << 1 << 2 << 1 << 1 << "2345676789"
                                                  << "0123456789";
        // The area is cut to the ten columns and two rows that exist, so only 8 and 9 are left
        // behind.
        QTest::newRow("area reaching past the bitmap") << 20 << 9 << 2 << 1 << 1 << "2345678989"
                                                       << "2345678989";
        // With right equal to step there is no column inside the area to move from.
        QTest::newRow("area no wider than the step") << 3 << 2 << 3 << 1 << 1 << "0123456789"
                                                     << "0123456789";
        // clang-format on
    }
    void columns()
    {
        QFETCH(int, right);
        QFETCH(int, bottom);
        QFETCH(int, step);
        QFETCH(int, times);
        QFETCH(int, calls);
        QFETCH(QString, top);
        QFETCH(QString, second);
        const QStringList expected{top, second};

        CopyScrollChart model(QSize(10, 2), Qt::white);
        scrolled(model, right, bottom, step, times, calls);
        QCOMPARE(digits(model.image()), expected);

        ChartCanvas ring(chartFont());
        ring.reset(QSize(10, 2), Qt::white);
        scrolled(ring, right, bottom, step, times, calls);
        QCOMPARE(digits(ring.grab()), expected);
        // Drawing after the scroll lands where the bitmap says, not where the
        // ring happens to keep the column.
        ring.fillRect(QRect(4, 0, 1, 1), digitColour(0));
        // Only column 4 of the top row may change: 1234567789 becomes 1234067789.
        QCOMPARE(digits(ring.grab()).at(0), top.left(4) + '0' + top.mid(5));
    }
};

ORTAVIX_TEST(ScrollTest)
#include "scroll_test.moc"
