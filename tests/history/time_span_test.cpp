// Spans of the day the history shows, and the line nearest a time.

#include "day_points.h"
#include "history/time_span.h"
#include "support/test_registry.h"

#include <QTest>

// Checks the arithmetic of spans and of the nearest line directly, with no window or file. Times
// are seconds since midnight, from 0 to 86400. The rows of each _data slot go one by one to the
// slot of the same name. Together they hold spans to two rules: stay inside the day, and be at
// least ten seconds long.
class TimeSpanTest : public QObject
{
    Q_OBJECT
private slots:
    void spansStayInsideTheDay_data()
    {
        QTest::addColumn<TimeSpan>("start");
        // `change` picks the call. For "between", amount and anchor are the two ends; "move" does
        // not use the anchor.
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("anchor");
        QTest::addColumn<TimeSpan>("expected");
        const TimeSpan day = TimeSpan::wholeDay();
        QTest::newRow("zoom in at noon halves around it")
            << day << "zoom" << 0.5 << 43200.0 << TimeSpan{21600, 64800};
        QTest::newRow("zoom in at the left edge keeps the edge")
            << day << "zoom" << 0.5 << 0.0 << TimeSpan{0, 43200};
        // 1250 lies a quarter of the way across. The halved span is 500 long, so it starts 125
        // before the anchor, at 1125.
        QTest::newRow("zoom keeps the anchor's place across the chart")
            << TimeSpan{1000, 2000} << "zoom" << 0.5 << 1250.0 << TimeSpan{1125, 1625};
        QTest::newRow("zoom out never passes the whole day")
            << TimeSpan{80000, 86000} << "zoom" << 100.0 << 83000.0 << day;
        QTest::newRow("zoom out at the right edge keeps it")
            << TimeSpan{84000, 86000} << "zoom" << 2.0 << 86000.0 << TimeSpan{82000, 86000};
        // Four times 2000 around 85000 would be 81000 to 89000. It is moved back by 2600 and keeps
        // its length.
        QTest::newRow("zoom out past midnight shifts back inside")
            << TimeSpan{84000, 86000} << "zoom" << 4.0 << 85000.0 << TimeSpan{78400, 86400};
        // 20 s times 0.01 would be 0.2 s; the length is held at 10, centred on 110.
        QTest::newRow("zoom in stops at the shortest span")
            << TimeSpan{100, 120} << "zoom" << 0.01 << 110.0 << TimeSpan{105, 115};
        QTest::newRow("a non-finite factor changes nothing")
            << TimeSpan{100, 200} << "zoom" << qInf() << 150.0 << TimeSpan{100, 200};
        QTest::newRow("moving later")
            << TimeSpan{100, 200} << "move" << 50.0 << 0.0 << TimeSpan{150, 250};
        QTest::newRow("moving stops at midnight before")
            << TimeSpan{100, 200} << "move" << -500.0 << 0.0 << TimeSpan{0, 100};
        QTest::newRow("moving stops at midnight after")
            << TimeSpan{86000, 86300} << "move" << 500.0 << 0.0 << TimeSpan{86100, 86400};
        QTest::newRow("a range dragged right to left")
            << day << "between" << 3000.0 << 1000.0 << TimeSpan{1000, 3000};
        QTest::newRow("a range shorter than the shortest widens around it")
            << day << "between" << 1000.0 << 1002.0 << TimeSpan{996, 1006};
        // Widened around 0.5 it would start at -4.5, so it is moved to start at 0.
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
        // Any other word than "zoom" or "move" ends up in between(). Note that zoomedAround()
        // takes the anchor first.
        const TimeSpan got = change == "zoom"   ? start.zoomedAround(anchor, amount)
                             : change == "move" ? start.moved(amount)
                                                : TimeSpan::between(amount, anchor);
        QCOMPARE(got.from, expected.from);
        QCOMPARE(got.to, expected.to);
    }

    void nearestLine_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qsizetype>("expected");
        // Lines at 10, 11 and 20 s.
        QTest::newRow("before the first") << 0.0 << qsizetype(0);
        QTest::newRow("on a line") << 11.0 << qsizetype(1);
        QTest::newRow("nearer the earlier") << 15.4 << qsizetype(1);
        QTest::newRow("nearer the later") << 15.6 << qsizetype(2);
        // 15.5 is 4.5 s from both 11 and 20.
        QTest::newRow("halfway takes the earlier") << 15.5 << qsizetype(1);
        QTest::newRow("after the last") << 86000.0 << qsizetype(2);
    }
    void nearestLine()
    {
        QFETCH(double, seconds);
        QFETCH(qsizetype, expected);
        const DayRecord r = recordOf({pointAt(10), pointAt(11), pointAt(20)});
        QCOMPARE(nearestPoint(r, seconds), expected);
        // An empty record has no nearest line, and -1 says so; callers must check before using the
        // index.
        QCOMPARE(nearestPoint(DayRecord{}, seconds), qsizetype(-1));
    }
};

ORTAVIX_TEST(TimeSpanTest)
#include "time_span_test.moc"
