// The system clock's local time equals the system's own conversion, also
// across daylight-saving changes while the program runs.

#include "platform/clock.h"
#include "support/test_registry.h"

#include <QTest>

#include <ctime>

class ClockTest : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_savedZone = qgetenv("TZ");
        // Central European rules, spelled out so that no zone files are needed.
        qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    void cleanup()
    {
        if (m_savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_savedZone);
        tzset();
    }

    void localTimeAcrossZoneChanges_data()
    {
        QTest::addColumn<QDateTime>("fromUtc");
        QTest::addColumn<bool>("offsetChanges");
        const auto utc = [](int month, int day, int h, int m, int s) {
            return QDateTime(QDate(2026, month, day), QTime(h, m, s), Qt::UTC);
        };
        // clang-format off
        QTest::newRow("winter") << utc(1, 15, 12, 0, 0) << false;
        QTest::newRow("clocks go forward") << utc(3, 29, 0, 58, 30) << true;
        QTest::newRow("clocks go back") << utc(10, 25, 0, 58, 30) << true;
        QTest::newRow("year's end") << utc(12, 31, 22, 58, 30) << false;
        // clang-format on
    }
    void localTimeAcrossZoneChanges()
    {
        QFETCH(QDateTime, fromUtc);
        QFETCH(bool, offsetChanges);
        const qint64 start = fromUtc.toMSecsSinceEpoch();
        const qint64 end = start + 240000;
        QCOMPARE(QDateTime::fromMSecsSinceEpoch(start).offsetFromUtc() !=
                     QDateTime::fromMSecsSinceEpoch(end).offsetFromUtc(),
                 offsetChanges);
        SystemClock clock;
        // Every 250 ms for four minutes, through the change and its minute.
        for (qint64 ms = start; ms < end; ms += 250) {
            const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
            const QDateTime shown = clock.localTime(ms);
            QCOMPARE(shown.date(), local.date());
            QCOMPARE(shown.time(), local.time());
            QCOMPARE(shown.toMSecsSinceEpoch(), ms);
        }
    }

private:
    QByteArray m_savedZone;
};

ORTAVIX_TEST(ClockTest)
#include "clock_test.moc"
