// The history picture and the read-out beside it, in the locale's numbers.

#include "core/number_text.h"
#include "day_points.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "history/history_picture.h"
#include "history/history_readout.h"
#include "support/test_registry.h"

#include <QImage>
#include <QTest>
#include <cmath>

// Compares the axis labels and the read-out with text spelled out in data rows, and the painted
// picture with pixels read back from an image. The read-out's values first go through a day file:
// they are formatted, encoded, read back by readDayFile and only then turned into text. Qt Test
// runs a slot ending in _data before the slot it is named after, which then runs once per row and
// fetches the columns by name. The picture is sampled through a second HistoryLayout, which must
// have the image's size, span and volt range to find the painted pixels.
class HistoryPictureTest : public QObject
{
    Q_OBJECT
private slots:
    // The axis in the locale's numbers, as the read-out is.
    void voltLabelsInTheLocalesNumbers_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        // The step decides the number of decimals, not the value: a step of 0.1 gives one, 0.05
        // gives two and 2 gives none, so labels along one axis match.
        QTest::newRow("tenths") << 0.9 << 0.1 << "0,9"
                                << "0.9";
        QTest::newRow("hundredths") << -0.05 << 0.05 << "-0,05"
                                    << "-0.05";
        QTest::newRow("whole volts") << 4.0 << 2.0 << "4"
                                     << "4";
        QTest::newRow("no group separator") << 1500.0 << 500.0 << "1500"
                                            << "1500";
        // Adding steps leaves a rounding rest where zero is meant: -0.3 + 0.1 + 0.1 + 0.1 is about
        // 2.8e-17 in doubles. The label must still read as a plain zero, without an exponent.
        QTest::newRow("a sum of steps near zero") << 1e-17 << 0.1 << "0,0"
                                                  << "0.0";
    }
    void voltLabelsInTheLocalesNumbers()
    {
        QFETCH(double, volts);
        QFETCH(double, step);
        QFETCH(QString, russian);
        QFETCH(QString, english);
        QCOMPARE(voltAxisLabel(volts, step, QLocale(QLocale::Russian, QLocale::Russia)), russian);
        QCOMPARE(voltAxisLabel(volts, step, QLocale(QLocale::English, QLocale::UnitedStates)),
                 english);
    }

    // The read-out shows each value with the decimals the day file wrote it
    // with (the log's pattern follows the full scale), not the leading zeros
    // that only line its columns up.
    void readOutWithTheFilesDecimals_data()
    {
        QTest::addColumn<int>("fullScale");
        QTest::addColumn<QString>("written"); // 1.25 V and -2.5 V in the file
        QTest::addColumn<QString>("shown");
        QTest::newRow("up to 9 V") << 5 << "1,2500 | -2,5000"
                                   << "1: 1,2500   2: -2,5000   3: 0,0000";
        QTest::newRow("from 10 V") << 50 << "01,250 | -02,500"
                                   << "1: 1,250   2: -2,500   3: 0,000";
        QTest::newRow("from 100 V") << 500 << "001,25 | -002,50"
                                    << "1: 1,25   2: -2,50   3: 0,00";
    }
    void readOutWithTheFilesDecimals()
    {
        QFETCH(int, fullScale);
        QFETCH(QString, written);
        QFETCH(QString, shown);
        const QLocale russian(QLocale::Russian, QLocale::Russia);
        const QString pattern = detailNumberPattern(fullScale);
        QStringList lines = detailHeaderLines(QDate(2026, 12, 15)).mid(0, DetailHeaderSize);
        QStringList fields{"10:00:00"};
        for (double v : {1.25, -2.5, 0.0, 4.0, 9.0})
            fields << formatPattern(v, pattern, russian);
        fields << QStringList(OutputCount, "0");
        lines << detailDataLine(fields);
        // Checks the input before the result: the padded form, such as 01,250, has to be in the
        // file line, or the read-out would prove nothing about dropping zeros.
        QVERIFY2(lines.last().contains(written), qPrintable(lines.last()));
        QString error;
        const DayRecord record =
            readDayFile(encodeCrLfLines(lines), detailFileName(QDate(2026, 12, 15)), &error);
        // A failed QCOMPARE leaves the slot, so points[0] below is reached only with exactly one
        // point read.
        QCOMPARE(error, QString());
        QCOMPARE(record.points.size(), size_t(1));
        const QString text = historyReadoutText(record.points[0], russian);
        // The label of channel 4 closes the comparison. Without it, an expected 0,00 would also
        // match a read-out of 0,0000.
        QVERIFY2(text.startsWith("10:00:00   " + shown + "   4: "), qPrintable(text));
    }

    void pictureShowsTracesAndNoLineAcrossAGap()
    {
        // Channel 1 flat at 1 V from 01:00 to 02:00 and from 03:00 to 04:00,
        // two runs; channel 2 above it, the others below.
        std::vector<DayPoint> points;
        for (int s = 3600; s < 7200; ++s)
            points.push_back(pointAt(s, 1, {1}));
        for (int s = 10800; s < 14400; ++s)
            points.push_back(pointAt(s, 1));
        for (DayPoint &p : points) {
            p.volts = {1, 2, 0, 0, 0};
        }
        // This 3600 is an index, not a time: the first loop adds 3600 points, at 3600 to 7199 s,
        // so index 3600 is the point at 03:00:00.
        const DayRecord r = recordOf(points, {3600});
        HistoryStyle style;
        style.background = Qt::black;
        style.grid = QColor(0, 0, 128);
        style.channels[0] = Qt::red;
        const QSize size(24 * 40 + 72, 500);
        QImage image(size, QImage::Format_RGB32);
        const TimeSpan day = TimeSpan::wholeDay();
        const DaySeries series(r);
        const VoltRange volts = series.range;
        HistoryView view;
        view.volts = volts;
        drawHistory(image, series, view, style);
        const HistoryLayout layout(size);
        const int y =
            int(std::floor(layout.plot.top() + (volts.high - 1.0) / (volts.high - volts.low) *
                                                   (layout.plot.height() - 1)));
        const auto redAt = [&](double hour) {
            const int x = int(layout.xAt(hour * 3600, day));
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y + dy) == QColor(Qt::red))
                    return true;
            return false;
        };
        // Both runs stand at 1 V, so a line wrongly joining them would be level and cross the very
        // rows sampled at 2.5 h.
        QVERIFY(redAt(1.5));
        QVERIFY(redAt(3.5));
        QVERIFY(!redAt(2.5)); // between the runs
        QVERIFY(!redAt(5));   // after the last line
        // Output 1's strip is lit in the first run only.
        const QRect strip = layout.outputStrips[0];
        QCOMPARE(image.pixelColor(int(layout.xAt(1.5 * 3600, day)), strip.center().y()),
                 style.outputOn);
        QVERIFY(image.pixelColor(int(layout.xAt(3.5 * 3600, day)), strip.center().y()) !=
                style.outputOn);
    }
};

ORTAVIX_TEST(HistoryPictureTest)
#include "history_picture_test.moc"
