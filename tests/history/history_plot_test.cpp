// The history chart's logic: spans of the day, the nearest line to a time,
// the traces reduced to pixel columns, the output strips, and the picture.

#include "core/number_text.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "history/history_plot.h"
#include "history/history_readout.h"
#include "support/test_registry.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

// Feeds small made-up days to the history code and compares the results with numbers given in data
// rows or worked out again from the points. The usual path is pointAt, recordOf, DaySeries, then a
// function that takes a span and a HistoryLayout; the read-out instead starts from the text of a
// day file. Qt Test runs a _data slot before its namesake, and QFETCH needs TimeSpan known as a
// metatype to carry it in a column. A check must use the same layout, span and volt range as the
// call it checks, or pixels and seconds no longer correspond.
Q_DECLARE_METATYPE(TimeSpan)

namespace {

// A point at a second of the day with channel k (1..5) at k * volts and the
// given outputs on.
DayPoint pointAt(int second, double volts = 1.0, std::initializer_list<int> on = {})
{
    DayPoint p;
    // QTime wraps at midnight, so a second of 86400 would come out as 00:00:00 again; callers stay
    // below that.
    p.time = QTime(0, 0).addSecs(second);
    for (int k = 0; k < ChannelCount; ++k)
        p.volts[size_t(k)] = (k + 1) * volts;
    // Outputs are counted from 1 here and stored from 0: {2} sets outputs[1]. A 0 in the list
    // would index outside the array.
    for (int j : on)
        p.outputs[size_t(j - 1)] = true;
    return p;
}

// Run starts are indices into the points, not times; each marks the first point after a separator.
// An empty list adds no break. The points are stored as given, without sorting, so callers list
// them in time order.
DayRecord recordOf(std::vector<DayPoint> points, std::vector<qsizetype> runStarts = {})
{
    DayRecord r;
    r.date = QDate(2026, 12, 15);
    r.points = std::move(points);
    r.runStarts = std::move(runStarts);
    return r;
}

// Whether a line of the trace joins the point at `before` seconds (or
// earlier) to the one at `after` (or later).
bool joinsAcross(const TraceSegments &trace, double before, double after, TimeSpan span,
                 const HistoryLayout &layout)
{
    // Turns the pixel ends of each line back into seconds, whichever way the line was drawn. Only
    // lines are searched, not column spans, so the answer is useful only where the layout is wide
    // enough to give neighbouring points columns of their own.
    for (const QLineF &line : trace.lines) {
        const double t1 = layout.secondsAt(std::min(line.x1(), line.x2()), span);
        const double t2 = layout.secondsAt(std::max(line.x1(), line.x2()), span);
        if (t1 <= before && t2 >= after)
            return true;
    }
    return false;
}

} // namespace

class HistoryPlotTest : public QObject
{
    Q_OBJECT
private slots:
    void spansStayInsideTheDay_data()
    {
        QTest::addColumn<TimeSpan>("start");
        // The change decides what the next two columns mean. For "zoom" they are the factor and
        // the second that stays in place; for "move" the shift in seconds, with the anchor unused;
        // for "between" the two ends of the range, with the start unused.
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<TimeSpan>("expected");
        const TimeSpan day = TimeSpan::wholeDay();
        QTest::newRow("zoom in at noon halves around it")
            << day << "zoom" << 0.5 << 43200.0 << TimeSpan{21600, 64800};
        QTest::newRow("zoom in at the left edge keeps the edge")
            << day << "zoom" << 0.5 << 0.0 << TimeSpan{0, 43200};
        // 1250 lies a quarter of the way across 1000..2000. The new length is 500, so the span
        // begins 125 s before the anchor and ends 375 s after it.
        QTest::newRow("zoom keeps the anchor's place across the chart")
            << TimeSpan{1000, 2000} << "zoom" << 0.5 << 1250.0 << TimeSpan{1125, 1625};
        QTest::newRow("zoom out never passes the whole day")
            << TimeSpan{80000, 86000} << "zoom" << 100.0 << 83000.0 << day;
        QTest::newRow("zoom out at the right edge keeps it")
            << TimeSpan{84000, 86000} << "zoom" << 2.0 << 86000.0 << TimeSpan{82000, 86000};
        // Four times 2000 s around the middle gives 81000..89000. That is 2600 s past midnight, so
        // both ends move back by 2600 and the length of 8000 s is kept.
        QTest::newRow("zoom out past midnight shifts back inside")
            << TimeSpan{84000, 86000} << "zoom" << 4.0 << 85000.0 << TimeSpan{78400, 86400};
        QTest::newRow("zoom in stops at the shortest span")
            << TimeSpan{100, 120} << "zoom" << 0.01 << 110.0 << TimeSpan{105, 115};
        QTest::newRow("a non-finite factor changes nothing")
            << TimeSpan{100, 200} << "zoom" << qInf() << 150.0 << TimeSpan{100, 200};
        QTest::newRow("moving later")
            << TimeSpan{100, 200} << "move" << 50.0 << 0.0 << TimeSpan{150, 250};
        // The shift is cut short rather than the span: 100 s long before, 100 s long after.
        QTest::newRow("moving stops at midnight before")
            << TimeSpan{100, 200} << "move" << -500.0 << 0.0 << TimeSpan{0, 100};
        QTest::newRow("moving stops at midnight after")
            << TimeSpan{86000, 86300} << "move" << 500.0 << 0.0 << TimeSpan{86100, 86400};
        QTest::newRow("a range dragged right to left")
            << day << "between" << 3000.0 << 1000.0 << TimeSpan{1000, 3000};
        QTest::newRow("a range shorter than the shortest widens around it")
            << day << "between" << 1000.0 << 1002.0 << TimeSpan{996, 1006};
        // Widening to 10 s around the middle, 0.5, gives -4.5..5.5, which then shifts to start at
        // 0. Widening has to come before the shift, or the span would stick out of the day.
        QTest::newRow("a short range at midnight stays inside the day")
            << day << "between" << 0.0 << 1.0 << TimeSpan{0, 10};
    }
    void spansStayInsideTheDay()
    {
        QFETCH(TimeSpan, start);
        QFETCH(QString, change);
        QFETCH(double, amount);
        QFETCH(double, anchor);
        QFETCH(TimeSpan, expected);
        // Text other than "zoom" or "move" falls through to between, so a misspelt change would
        // test the wrong function.
        const TimeSpan got = change == "zoom"   ? start.zoomedAround(anchor, amount)
                             : change == "move" ? start.moved(amount)
                                                : TimeSpan::between(amount, anchor);
        QCOMPARE(got.from, expected.from);
        QCOMPARE(got.to, expected.to);
    }

    void nearestLine_data()
    {
        QTest::addColumn<double>("seconds");
        // The rows wrap their numbers in qsizetype because Qt Test wants a value of exactly the
        // column's type; a bare 1 would be an int.
        QTest::addColumn<qsizetype>("expected");
        // Lines at 10, 11 and 20 s.
        QTest::newRow("before the first") << 0.0 << qsizetype(0);
        QTest::newRow("on a line") << 11.0 << qsizetype(1);
        QTest::newRow("nearer the earlier") << 15.4 << qsizetype(1);
        QTest::newRow("nearer the later") << 15.6 << qsizetype(2);
        QTest::newRow("halfway takes the earlier") << 15.5 << qsizetype(1);
        QTest::newRow("after the last") << 86000.0 << qsizetype(2);
    }
    void nearestLine()
    {
        QFETCH(double, seconds);
        QFETCH(qsizetype, expected);
        const DayRecord r = recordOf({pointAt(10), pointAt(11), pointAt(20)});
        QCOMPARE(nearestPoint(r, seconds), expected);
        // An empty day has no nearest line and answers -1, so callers must check before using the
        // result as an index.
        QCOMPARE(nearestPoint(DayRecord{}, seconds), qsizetype(-1));
    }

    void linesBreakBetweenRunsAndSilences()
    {
        // Run 1: 100..104, a silence of 20 s, 125..126; a separator; run 2:
        // 127..129, then 140 alone after a silence.
        std::vector<DayPoint> points;
        for (int s : {100, 101, 102, 103, 104, 125, 126, 127, 128, 129, 140})
            points.push_back(pointAt(s));
        // Index 7 is the point at 127 s. It follows 126 s by a single second, so only the run
        // start can break the trace there; the breaks after 104 and 129 come from time alone.
        const DaySeries series(recordOf(points, {7}));
        const HistoryLayout layout(QSize(1000, 600));
        const TimeSpan span{90, 150};
        const auto traces = traceSegments(series, span, series.range, layout);
        for (const TraceSegments &trace : traces) {
            QVERIFY(joinsAcross(trace, 103, 104, span, layout));
            QVERIFY(!joinsAcross(trace, 104, 125, span, layout)); // silence
            QVERIFY(joinsAcross(trace, 125, 126, span, layout));
            QVERIFY(!joinsAcross(trace, 126, 127, span, layout)); // separator
            QVERIFY(joinsAcross(trace, 128, 129, span, layout));
            QVERIFY(!joinsAcross(trace, 129, 140, span, layout));
            // Each point has a column of its own and columns between: lines
            // from point to point, no spans, and the lone line a dot.
            QCOMPARE(trace.lines.size(), size_t(4 + 1 + 2));
            // The breaks leave groups of 5, 2, 3 and 1 points. A group of n points gives n - 1
            // lines, and the group of one would be invisible without its dot.
            QCOMPARE(trace.spans.size(), size_t(0));
            QCOMPARE(trace.dots.size(), size_t(1));
        }
        // Lines run on past the span's edges to the points outside it.
        const auto inside = traceSegments(series, {101.5, 102.5}, series.range, layout);
        // Only the point at 102 s lies inside this span. The neighbours at 101 and 103 s must
        // still be used, or the trace would stop in the middle of the plot instead of reaching its
        // edges.
        QVERIFY(joinsAcross(inside[0], 101, 102, {101.5, 102.5}, layout));
        QVERIFY(joinsAcross(inside[0], 102, 103, {101.5, 102.5}, layout));
    }

    void columnsKeepEveryExtreme()
    {
        // A whole day of a saw-tooth squeezed into 200 columns: each column's
        // lowest and highest value must survive, and no column gives more
        // than two segments.
        std::vector<DayPoint> points;
        // The values jump instead of climbing: 0, 9.19, 8.38 V and so on, with all 1000 steps from
        // 0 to 9.99 V appearing in any 1000 seconds in a row. A column covers 432 seconds, so
        // taking just its first or last point would miss the extremes. The largest product, about
        // 684 million, still fits an int.
        for (int s = 0; s < 86400; ++s)
            points.push_back(pointAt(s, (s * 7919) % 1000 / 100.0));
        const DaySeries series(recordOf(points));
        const HistoryLayout layout(QSize(200 + 72, 400));
        const TimeSpan day = TimeSpan::wholeDay();
        const VoltRange volts = series.range;
        const TraceSegments trace = traceSegments(series, day, volts, layout)[0];
        QVERIFY(trace.lines.size() + trace.spans.size() <= size_t(2 * layout.plot.width()));
        std::map<int, std::pair<double, double>> drawn, expected;
        const auto extend = [](auto &map, int column, double y) {
            // A new column starts with its limits reversed, so the first y replaces both. For a
            // column already there try_emplace changes nothing and returns the existing entry.
            auto &[lo, hi] = map.try_emplace(column, 1e9, -1e9).first->second;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        };
        for (const QLineF &line : trace.lines)
            for (const QPointF &end : {line.p1(), line.p2()})
                extend(drawn, int(std::floor(end.x())), std::floor(end.y()));
        // Line ends are rounded down to pixel rows above, while spans go in as they are and so
        // have to hold whole rows already.
        for (const ColumnSpan &span : trace.spans) {
            extend(drawn, span.x, span.top);
            extend(drawn, span.x, span.bottom);
        }
        // One less than the height, so that the highest volts fall on the first pixel row and the
        // lowest on the last, not one below the plot.
        const double perVolt = (layout.plot.height() - 1) / (volts.high - volts.low);
        for (const DayPoint &p : points)
            extend(expected, int(std::floor(layout.xAt(secondsOfDay(p), day))),
                   std::floor(layout.plot.top() + (volts.high - p.volts[0]) * perVolt));
        // Sizes come first because drawn[column] below would quietly add a missing column as 0, 0.
        // Equal sizes also rule out columns drawn where no point lies. As y grows downwards, first
        // holds the highest volts.
        QCOMPARE(drawn.size(), expected.size());
        for (const auto &[column, range] : expected) {
            QCOMPARE(drawn[column].first, range.first);
            QCOMPARE(drawn[column].second, range.second);
        }
    }

    void outputsLastUntilTheNextLine()
    {
        // Output 2 on at 10 and 11 s, off at 12 s; output 3 on in the last
        // line of a run (12 s) and after a separator (20 s): one second each.
        const DayRecord r = recordOf(
            {pointAt(10, 1, {2}), pointAt(11, 1, {2}), pointAt(12, 1, {3}), pointAt(20, 1, {3})},
            {3});
        const HistoryLayout layout(QSize(100 + 72, 400));
        const TimeSpan span{0, 100}; // one pixel a second
        // The DaySeries is a temporary that is gone after this statement, so the stretches
        // returned must not refer to it.
        const auto on = outputStretches(DaySeries(r), span, layout);
        const double left = layout.plot.left();
        QCOMPARE(on[0].size(), size_t(0));
        // The points at 10 and 11 s merge into one stretch, which ends where the line at 12 s
        // turns the output off.
        QCOMPARE(on[1], (OnStretches{{left + 10, left + 12}}));
        // The line at 12 s does not reach to 20 s, because index 3 starts a new run there; a run's
        // last line counts for one second.
        QCOMPARE(on[2], (OnStretches{{left + 12, left + 13}, {left + 20, left + 21}}));
    }

    void voltRangeHoldsEveryValueAndZero_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("positive") << 1.0 << 0.0 << 5.0;
        QTest::newRow("negative") << -1.0 << -5.0 << 0.0;
        // A range of 0..0 would make the pixels per volt a division by zero, so a flat zero day
        // still gets a height of 1 V.
        QTest::newRow("all zero") << 0.0 << 0.0 << 1.0;
        // Channel 5 stands at 5e300 here, and the upper end is held at 1e9.
        QTest::newRow("beyond any box stays finite") << 1e300 << 0.0 << 1e9;
    }
    void voltRangeHoldsEveryValueAndZero()
    {
        QFETCH(double, volts);
        QFETCH(double, low);
        QFETCH(double, high);
        const VoltRange range = voltRangeOf(recordOf({pointAt(5, volts)}));
        QCOMPARE(range.low, low);
        QCOMPARE(range.high, high);
    }

    // One outlier must not flatten the rest: the scale follows the lines in
    // the span and the channels shown. Channel k stands at k volts, but
    // channel 3 jumps to 1234.56 at 12:00.
    void voltRangeFollowsTheSpanShown_data()
    {
        QTest::addColumn<TimeSpan>("span");
        // A negative number leaves channel 1 as the only one shown.
        QTest::addColumn<int>("hidden"); // a channel 1..5, or 0
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("the whole day holds the outlier") << TimeSpan{} << 0 << 0.0 << 1400.0;
        // Unlike voltRangeOf, this range is not stretched to zero: channels at 1 to 5 V give
        // exactly 1..5.
        QTest::newRow("a span without it") << TimeSpan{0, 3600} << 0 << 1.0 << 5.0;
        QTest::newRow("the channel with it hidden") << TimeSpan{} << 3 << 1.0 << 5.0;
        // A flat trace has no height of its own, so it gets half a volt on either side and runs
        // through the middle.
        QTest::newRow("one channel left, flat") << TimeSpan{0, 3600} << -1 << 0.5 << 1.5;
        // The last point is at 43200 s. With nothing to measure in the span, the result is the
        // range of the whole day, outlier included.
        QTest::newRow("no line in the span: the full scale")
            << TimeSpan{80000, 80100} << 0 << 0.0 << 1400.0;
    }
    void voltRangeFollowsTheSpanShown()
    {
        QFETCH(TimeSpan, span);
        QFETCH(int, hidden);
        QFETCH(double, low);
        QFETCH(double, high);
        std::vector<DayPoint> points;
        for (int s = 0; s < 43200; s += 60)
            points.push_back(pointAt(s));
        points.push_back(pointAt(43200));
        points.back().volts[2] = 1234.56;
        const DaySeries series(recordOf(points));
        std::array<bool, ChannelCount> shown{true, true, true, true, true};
        if (hidden > 0)
            shown[size_t(hidden - 1)] = false;
        if (hidden < 0)
            shown = {true, false, false, false, false};
        const VoltRange range = voltRangeIn(series, span, shown);
        QCOMPARE(range.low, low);
        QCOMPARE(range.high, high);
    }

    // The axis in the locale's numbers, as the read-out is.
    void voltLabelsInTheLocalesNumbers_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("step");
        QTest::addColumn<QString>("russian");
        QTest::addColumn<QString>("english");
        QTest::newRow("tenths") << 0.9 << 0.1 << "0,9"
                                << "0.9";
        QTest::newRow("hundredths") << -0.05 << 0.05 << "-0,05"
                                    << "-0.05";
        // A step of whole volts leaves no decimals, while the steps of 0.1 and 0.05 above keep one
        // and two.
        QTest::newRow("whole volts") << 4.0 << 2.0 << "4"
                                     << "4";
        // QLocale would by default group the thousands, as in 1,500 for English, so grouping has
        // to be switched off for the label.
        QTest::newRow("no group separator") << 1500.0 << 500.0 << "1500"
                                            << "1500";
        // The tiny rest must show neither as an exponent nor with more decimals than the step has.
        QTest::newRow("a sum of steps near zero") << 1e-17 << 0.1 << "0,0"
                                                  << "0.0";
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
        // One value for each channel. The third is zero, to show that its decimals are kept too;
        // the last two only fill the line.
        for (double v : {1.25, -2.5, 0.0, 4.0, 9.0})
            fields << formatPattern(v, pattern, russian);
        fields << QStringList(OutputCount, "0");
        lines << detailDataLine(fields);
        QVERIFY2(lines.last().contains(written), qPrintable(lines.last()));
        QString error;
        const DayRecord record =
            readDayFile(encodeCrLfLines(lines), detailFileName(QDate(2026, 12, 15)), &error);
        // The error text is compared first, so a file that cannot be read fails with its reason
        // rather than with a wrong count of points.
        QCOMPARE(error, QString());
        QCOMPARE(record.points.size(), size_t(1));
        const QString text = historyReadoutText(record.points[0], russian);
        QVERIFY2(text.startsWith("10:00:00   " + shown + "   4: "), qPrintable(text));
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

    void pictureShowsTracesAndNoLineAcrossAGap()
    {
        // Channel 1 flat at 1 V from 01:00 to 02:00 and from 03:00 to 04:00,
        // two runs; channel 2 above it, the others below.
        std::vector<DayPoint> points;
        for (int s = 3600; s < 7200; ++s)
            points.push_back(pointAt(s, 1, {1}));
        for (int s = 10800; s < 14400; ++s)
            points.push_back(pointAt(s, 1));
        // Replaces the volts set by pointAt but leaves the outputs, so output 1 stays on in the
        // first hour alone.
        for (DayPoint &p : points) {
            p.volts = {1, 2, 0, 0, 0};
        }
        // Counts points, not seconds: the first hour fills indices 0..3599, and 3600 is the first
        // point of the second run.
        const DayRecord r = recordOf(points, {3600});
        HistoryStyle style;
        style.background = Qt::black;
        style.grid = QColor(0, 0, 128);
        style.channels[0] = Qt::red;
        // With 72 pixels of margin this leaves 960 for the plot, 40 to the hour, so the times
        // sampled below lie well away from the ends of the runs.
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
        // Looks one row above and below as well, so that the rounding of y does not decide the
        // result.
        const auto redAt = [&](double hour) {
            const int x = int(layout.xAt(hour * 3600, day));
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(x, y + dy) == QColor(Qt::red))
                    return true;
            return false;
        };
        QVERIFY(redAt(1.5));
        QVERIFY(redAt(3.5));
        QVERIFY(!redAt(2.5)); // between the runs
        QVERIFY(!redAt(5));   // after the last line
        // Output 1's strip is lit in the first run only.
        const QRect strip = layout.outputStrips[0];
        QCOMPARE(image.pixelColor(int(layout.xAt(1.5 * 3600, day)), strip.center().y()),
                 style.outputOn);
        // Asks only that the strip is not in the lit colour, so the colour of an output that is
        // off can change without breaking the test.
        QVERIFY(image.pixelColor(int(layout.xAt(3.5 * 3600, day)), strip.center().y()) !=
                style.outputOn);
    }
};

ORTAVIX_TEST(HistoryPlotTest)
#include "history_plot_test.moc"
