// A day's points reduced to the history picture's pixels: traces, output
// strips and the volts the height stands for.

#include "day_points.h"
#include "history/day_series.h"
#include "support/test_registry.h"

#include <QTest>
#include <cmath>
#include <map>

namespace {

// Whether a line of the trace joins the point at `before` seconds (or
// earlier) to the one at `after` (or later).
bool joinsAcross(const TraceSegments &trace, double before, double after, TimeSpan span,
                 const HistoryLayout &layout)
{
    for (const QLineF &line : trace.lines) {
        const double t1 = layout.secondsAt(std::min(line.x1(), line.x2()), span);
        const double t2 = layout.secondsAt(std::max(line.x1(), line.x2()), span);
        if (t1 <= before && t2 >= after)
            return true;
    }
    return false;
}

} // namespace

class DaySeriesTest : public QObject
{
    Q_OBJECT
private slots:
    void linesBreakBetweenRunsAndSilences()
    {
        // Run 1: 100..104, a silence of 20 s, 125..126; a separator; run 2:
        // 127..129, then 140 alone after a silence.
        std::vector<DayPoint> points;
        for (int s : {100, 101, 102, 103, 104, 125, 126, 127, 128, 129, 140})
            points.push_back(pointAt(s));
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
            QCOMPARE(trace.spans.size(), size_t(0));
            QCOMPARE(trace.dots.size(), size_t(1));
        }
        // Lines run on past the span's edges to the points outside it.
        const auto inside = traceSegments(series, {101.5, 102.5}, series.range, layout);
        QVERIFY(joinsAcross(inside[0], 101, 102, {101.5, 102.5}, layout));
        QVERIFY(joinsAcross(inside[0], 102, 103, {101.5, 102.5}, layout));
    }

    void columnsKeepEveryExtreme()
    {
        // A whole day of a saw-tooth squeezed into 200 columns: each column's
        // lowest and highest value must survive, and no column gives more
        // than two segments.
        std::vector<DayPoint> points;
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
            auto &[lo, hi] = map.try_emplace(column, 1e9, -1e9).first->second;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        };
        for (const QLineF &line : trace.lines)
            for (const QPointF &end : {line.p1(), line.p2()})
                extend(drawn, int(std::floor(end.x())), std::floor(end.y()));
        for (const ColumnSpan &span : trace.spans) {
            extend(drawn, span.x, span.top);
            extend(drawn, span.x, span.bottom);
        }
        const double perVolt = (layout.plot.height() - 1) / (volts.high - volts.low);
        for (const DayPoint &p : points)
            extend(expected, int(std::floor(layout.xAt(secondsOfDay(p), day))),
                   std::floor(layout.plot.top() + (volts.high - p.volts[0]) * perVolt));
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
        const auto on = outputStretches(DaySeries(r), span, layout);
        const double left = layout.plot.left();
        QCOMPARE(on[0].size(), size_t(0));
        QCOMPARE(on[1], (OnStretches{{left + 10, left + 12}}));
        QCOMPARE(on[2], (OnStretches{{left + 12, left + 13}, {left + 20, left + 21}}));
    }

    void voltRangeHoldsEveryValueAndZero_data()
    {
        QTest::addColumn<double>("volts");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("positive") << 1.0 << 0.0 << 5.0;
        QTest::newRow("negative") << -1.0 << -5.0 << 0.0;
        QTest::newRow("all zero") << 0.0 << 0.0 << 1.0;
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
        QTest::addColumn<int>("hidden"); // a channel 1..5, or 0
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("the whole day holds the outlier") << TimeSpan{} << 0 << 0.0 << 1400.0;
        QTest::newRow("a span without it") << TimeSpan{0, 3600} << 0 << 1.0 << 5.0;
        QTest::newRow("the channel with it hidden") << TimeSpan{} << 3 << 1.0 << 5.0;
        QTest::newRow("one channel left, flat") << TimeSpan{0, 3600} << -1 << 0.5 << 1.5;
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
};

ORTAVIX_TEST(DaySeriesTest)
#include "day_series_test.moc"
