/*
 * Runs the emulated signal source one tick at a time and checks the codes, voltage texts and phase
 * it leaves behind. Each test builds its own Emulator, sets the phase, inputs, offset or full
 * scale it needs, calls step() and reads the results back from the live values. A step moves the
 * phase on by 0.5 degrees before it computes, so a test that wants the codes at 90 starts from
 * 89.5.
 */
#include "core/app_error.h"
#include "core/live_values.h"
#include "core/shared_settings.h"
#include "device/emulation.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
struct Emulator {
    SharedSettings settings;
    LiveValues live;
    Emulation emulation;
    QString fullScale = "10";
    bool enabled[5] = {true, true, true, true, true};
    // Both callbacks read this object at the moment of the call, so a test can change enabled or
    // fullScale between steps. A copied Emulator would still read the original's.
    EmulationIO io{[this](int k) { return enabled[k - 1]; }, [this] { return fullScale; }};
    void step() { emulation.step(live, settings, io); }
    QString &text(int k) { return live.voltageTexts[k]; }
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
        // The inputs are 72 degrees apart: here input 2 stands at 162, and 512 + 512 sin 162° =
        // 670.2 gives 670.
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

    void firstVoltageText()
    {
        Emulator e;
        e.step();
        // Code 516 at full scale 10: 516 × 10 / 1024.
        QCOMPARE(e.text(1), QString("5,0390625"));
    }

    void wavesRepeatEvery720Ticks()
    {
        Emulator e;
        e.step();
        const QList<int> first = e.codes();
        // 720 × 0.5 = 360 degrees, one whole turn; halves are exact in a double, so no error
        // builds up.
        for (int i = 0; i < 720; ++i)
            e.step();
        QCOMPARE(e.codes(), first);
        QCOMPARE(e.emulation.phase(), 0.5);
    }

    void switchedOffInputStaysAtZero()
    {
        Emulator e;
        // Counted from 0, unlike the codes, texts and offsets: this is input 3.
        e.enabled[2] = false;
        e.settings.OffsetStep[3] = 20;
        e.step();
        QCOMPARE(e.live.codes[3], 0);
        QCOMPARE(e.text(3), QString("1")); // the offset alone: 20 × 0.05 V
        QCOMPARE(e.live.codes[4], 207);
    }

    void badFullScaleStopsAtChannelOne()
    {
        Emulator e;
        e.fullScale = "12,5";
        // The next step lands on 360, where a completed one would end at 0.
        e.emulation.setPhase(359.5);
        e.text(1) = "old";
        try {
            e.step();
            QFAIL("no error");
        } catch (const AppError &err) {
            QCOMPARE(err.text(), QString("'12,5' is not a valid integer value"));
        }
        QCOMPARE(e.live.codes[1], 512); // set before the parse
        QCOMPARE(e.live.codes[2], 0);
        QCOMPARE(e.text(1), QString("old"));
        QCOMPARE(e.emulation.phase(), 360.0); // advanced, not wrapped
        try {
            e.step();
        } catch (const AppError &) {
        }
        QCOMPARE(e.emulation.phase(), 360.5); // and counts on
        e.fullScale = "10";
        e.step();
        QCOMPARE(e.emulation.phase(), 361.0);
        QCOMPARE(e.live.codes[1], 521); // 512 + 512 sin 361° = 512 + 8.94, rounded
    }
};

ORTAVIX_TEST(EmulationTest)
#include "emulation_test.moc"
