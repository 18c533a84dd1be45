// Screen work runs once, not before its time, also when nothing else wakes
// the program, and never for an owner that is gone.

#include "platform/frame_clock.h"
#include "support/test_registry.h"

#include <QTest>

#include <memory>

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
