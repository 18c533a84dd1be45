#include "core/input_switches.h"
#include "core/live_values.h"
#include "device/emulation.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
struct Emulator : InputSwitches {
    LiveValues live;
    Emulation emulation;
    bool enabled[5] = {true, true, true, true, true};
    bool inputOn(int k) const override { return enabled[k - 1]; }
    void step() { QVERIFY(emulation.stepCodes(live, *this)); }
    QList<int> codes() const
    {
        QList<int> out;
        for (int k = 1; k <= 5; ++k)
            out << live.codes[k];
        return out;
    }
};
} // namespace

class EmulationTest : public QObject
{
    Q_OBJECT
private slots:
    void codesAtPhases_data()
    {
        QTest::addColumn<double>("phaseBefore");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<double>("phaseAfter");
        // clang-format off
        QTest::newRow("first tick, 0.5") << 0.0 << QList<int>{516, 1000, 809, 207, 26} << 0.5;
        QTest::newRow("90") << 89.5 << QList<int>{1024, 670, 98, 98, 670} << 90.0;
        QTest::newRow("270") << 269.5 << QList<int>{0, 354, 926, 926, 354} << 270.0;
        QTest::newRow("360 wraps") << 359.5 << QList<int>{512, 999, 813, 211, 25} << 0.0;
        // clang-format on
    }
    void codesAtPhases()
    {
        QFETCH(double, phaseBefore);
        QFETCH(QList<int>, codes);
        QFETCH(double, phaseAfter);
        Emulator e;
        e.emulation.setPhase(phaseBefore);
        e.step();
        QCOMPARE(e.codes(), codes);
        QCOMPARE(e.emulation.phase(), phaseAfter);
    }

    void wavesRepeatEvery720Ticks()
    {
        Emulator e;
        e.step();
        const QList<int> first = e.codes();
        for (int i = 0; i < 720; ++i)
            e.step();
        QCOMPARE(e.codes(), first);
        QCOMPARE(e.emulation.phase(), 0.5);
    }

    void switchedOffInputStaysAtZero()
    {
        Emulator e;
        e.enabled[2] = false;
        e.step();
        QCOMPARE(e.live.codes[3], 0);
        QCOMPARE(e.live.codes[4], 207);
        QVERIFY(e.live.codeFresh[3]); // 0 by choice is as fresh as the others
    }
};

ORTAVIX_TEST(EmulationTest)
#include "emulation_test.moc"
