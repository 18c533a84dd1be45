#include "core/app_error.h"
#include "core/measurement_state.h"
#include "device/emulation.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
struct Emulator {
    MeasurementState state;
    QString fullScale = "10";
    bool enabled[5] = {true, true, true, true, true};
    QString texts[5];
    EmulationIO io{[this](int k) { return enabled[k - 1]; }, [this] { return fullScale; },
                   [this](int k, const QString &t) { texts[k - 1] = t; }};
    QList<int> codes() const
    {
        QList<int> out;
        for (int k = 1; k <= 5; ++k)
            out << state.RawCode[k];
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
        e.state.EmuPhase = phaseBefore;
        stepEmulation(e.state, e.io);
        QCOMPARE(e.codes(), codes);
        QCOMPARE(e.state.EmuPhase, phaseAfter);
    }

    void firstVoltageText()
    {
        Emulator e;
        stepEmulation(e.state, e.io);
        QCOMPARE(e.texts[0], QString("5,0390625"));
    }

    void wavesRepeatEvery720Ticks()
    {
        Emulator e;
        stepEmulation(e.state, e.io);
        const QList<int> first = e.codes();
        for (int i = 0; i < 720; ++i)
            stepEmulation(e.state, e.io);
        QCOMPARE(e.codes(), first);
        QCOMPARE(e.state.EmuPhase, 0.5);
    }

    void switchedOffInputStaysAtZero()
    {
        Emulator e;
        e.enabled[2] = false;
        e.state.OffsetStep[3] = 20;
        stepEmulation(e.state, e.io);
        QCOMPARE(e.state.RawCode[3], 0);
        QCOMPARE(e.texts[2], QString("1")); // the offset alone: 20 × 0.05 V
        QCOMPARE(e.state.RawCode[4], 207);
    }

    void badFullScaleStopsAtChannelOne()
    {
        Emulator e;
        e.fullScale = "12,5";
        e.state.EmuPhase = 359.5;
        e.texts[0] = "old";
        try {
            stepEmulation(e.state, e.io);
            QFAIL("no error");
        } catch (const AppError &err) {
            QCOMPARE(err.text(), QString("'12,5' is not a valid integer value"));
        }
        QCOMPARE(e.state.RawCode[1], 512); // set before the parse
        QCOMPARE(e.state.RawCode[2], 0);
        QCOMPARE(e.texts[0], QString("old"));
        QCOMPARE(e.state.EmuPhase, 360.0); // advanced, not wrapped
        try {
            stepEmulation(e.state, e.io);
        } catch (const AppError &) {
        }
        QCOMPARE(e.state.EmuPhase, 360.5); // and counts on
        e.fullScale = "10";
        stepEmulation(e.state, e.io);
        QCOMPARE(e.state.EmuPhase, 361.0);
        QCOMPARE(e.state.RawCode[1], emulatedCode(1.0, 1));
    }
};

ORTAVIX_TEST(EmulationTest)
#include "emulation_test.moc"
