// Screen work runs once, not before its time, also when nothing else wakes
// the program, and never for an owner that is gone.

#include "platform/frame_clock.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

class FrameClockTest : public QObject
{
    Q_OBJECT
private slots:
    void runsOnceWhenDue()
    {
        FrameClock &clock = FrameClock::instance();
        QObject owner;
        int runs = 0;
        qint64 ranAt = -1;
        const qint64 due = clock.nowMs() + 30;
        clock.request(&owner, due, [&] {
            ++runs;
            ranAt = clock.nowMs();
        });
        clock.request(&owner, clock.nowMs(), [&] { runs += 100; }); // already asked: no change
        QTRY_COMPARE(runs, 1);
        QVERIFY(ranAt >= due);
    }

    // Asked for all the time, a task runs once per frame or once per its
    // period, whichever is longer; the last request is still honoured.
    void tasksKeepTheirPace_data()
    {
        QTest::addColumn<int>("periodMs");
        // clang-format off
        QTest::newRow("frames") << 0;
        QTest::newRow("readouts") << int(FrameClock::ReadoutMs);
        // clang-format on
    }
    void tasksKeepTheirPace()
    {
        QFETCH(int, periodMs);
        FrameClock &clock = FrameClock::instance();
        const int pace = std::max(FrameClock::frameMs(), periodMs);
        QObject owner;
        std::vector<qint64> runs;
        int asked = 0, seen = 0;
        FrameTask task(
            &owner,
            [&] {
                runs.push_back(clock.nowMs());
                seen = asked;
            },
            periodMs);
        // Asked far more often than it may run.
        QTimer asker;
        asker.setInterval(5);
        QObject::connect(&asker, &QTimer::timeout, &owner, [&] {
            ++asked;
            task.request();
        });
        asker.start();
        QTRY_VERIFY_WITH_TIMEOUT(runs.size() >= 4, 60 * pace);
        asker.stop();
        QTRY_COMPARE(seen, asked);
        QVERIFY2(runs.size() >= 3, qPrintable(QString::number(runs.size())));
        for (std::size_t i = 1; i < runs.size(); ++i)
            QVERIFY2(runs[i] - runs[i - 1] >= pace,
                     qPrintable(QStringLiteral("%1 ms apart").arg(runs[i] - runs[i - 1])));
    }

    void droppedWithItsOwner()
    {
        FrameClock &clock = FrameClock::instance();
        auto owner = std::make_unique<QObject>();
        QObject witness;
        bool ownerRan = false, witnessRan = false;
        clock.request(owner.get(), clock.nowMs() + 10, [&] { ownerRan = true; });
        clock.request(&witness, clock.nowMs() + 10, [&] { witnessRan = true; });
        owner.reset();
        QTRY_VERIFY(witnessRan);
        QVERIFY(!ownerRan);
    }
};

ORTAVIX_TEST(FrameClockTest)
#include "frame_clock_test.moc"
