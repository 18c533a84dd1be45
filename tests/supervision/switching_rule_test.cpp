/*
 * Checks how a voltage switches an output, first with switchState alone and then through
 * OutputEvaluation::run, which picks the voltage for each output from its lists. Between the two
 * limits the result depends on the previous state, so each step is given the state left by the one
 * before. The evaluation also keeps the last voltage taken for each list, so the ticks of one data
 * row share a single evaluation object.
 */
#include "core/app_error.h"
#include "supervision/output_evaluation.h"
#include "supervision/switching_rule.h"
#include "support/test_registry.h"

#include <QTest>
#include <array>
#include <vector>

namespace {
// One evaluation: the five channel voltages, the positions of the lists of the
// output under test (the second only for output 6) and the state it must end in.
struct Tick {
    // Channel 1 is at index 0.
    std::array<double, 5> volts;
    // A position of 1 to 5 names that channel, 0 means the output has no channel and is off, and
    // -1 means nothing is chosen.
    int first;
    int second;
    int expected;
};
// A type of its own that can be registered with the meta-type system, so that a whole series of
// ticks fits in one data column.
struct Ticks {
    std::vector<Tick> list;
};

std::array<double, 5> all(double v)
{
    return {v, v, v, v, v};
}
} // namespace

Q_DECLARE_METATYPE(Ticks)

class SwitchingRuleTest : public QObject
{
    Q_OBJECT
private slots:
    // With on above off the rule is rising: on above the upper limit, off below the lower one.
    // With on below off it is falling and works the other way round. A voltage between the limits
    // keeps the state.
    void rule_data()
    {
        QTest::addColumn<double>("on");
        QTest::addColumn<double>("off");
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<double>>("volts");
        QTest::addColumn<QList<int>>("states");
        // clang-format off
        QTest::newRow("rising 4 6 4 2") << 5.0 << 3.0 << 0 << QList<double>{4, 6, 4, 2}
                                        << QList<int>{0, 1, 1, 0};
        // On below 3, off above 5: 4 holds off, 2 switches on, 4 holds on, 6 switches off.
        QTest::newRow("falling 4 2 4 6") << 3.0 << 5.0 << 0 << QList<double>{4, 2, 4, 6}
                                         << QList<int>{0, 1, 1, 0};
        // Equal limits are neither rising nor falling, so no voltage changes the state, whichever
        // it was.
        QTest::newRow("equal limits stay off") << 5.0 << 5.0 << 0 << QList<double>{4, 6, 5, 2, 100}
                                               << QList<int>{0, 0, 0, 0, 0};
        QTest::newRow("equal limits stay on") << 5.0 << 5.0 << 1 << QList<double>{6, 2, -100}
                                              << QList<int>{1, 1, 1};
        // Both comparisons are strict: a voltage exactly on a limit keeps the state.
        QTest::newRow("rising: exactly on keeps off") << 5.0 << 3.0 << 0 << QList<double>{5}
                                                      << QList<int>{0};
        QTest::newRow("rising: exactly off keeps on") << 5.0 << 3.0 << 0 << QList<double>{6, 3}
                                                      << QList<int>{1, 1};
        QTest::newRow("falling: exactly on keeps off") << 3.0 << 5.0 << 0 << QList<double>{3}
                                                       << QList<int>{0};
        QTest::newRow("falling: exactly off keeps on") << 3.0 << 5.0 << 0 << QList<double>{2, 5}
                                                       << QList<int>{1, 1};
        // 0 is above -1 and switches on, -2 lies between the limits and holds, -3.5 is below -3
        // and switches off.
        QTest::newRow("rising below zero") << -1.0 << -3.0 << 0 << QList<double>{0, -2, -3.5}
                                           << QList<int>{1, 1, 0};
        QTest::newRow("rising, start off, 0 V") << 10.0 << 0.0 << 0 << QList<double>{0, 0}
                                                << QList<int>{0, 0};
        // clang-format on
    }
    void rule()
    {
        QFETCH(double, on);
        QFETCH(double, off);
        QFETCH(int, start);
        QFETCH(QList<double>, volts);
        QFETCH(QList<int>, states);
        int s = start;
        QList<int> got;
        // The result is stored back in s, so the next voltage starts from it.
        for (double x : volts)
            got.append(s = switchState(x, on, off, s));
        QCOMPARE(got, states);
    }

    void evaluation_data()
    {
        QTest::addColumn<int>("output");
        QTest::addColumn<double>("on");
        QTest::addColumn<double>("off");
        QTest::addColumn<Ticks>("ticks");

        // clang-format off
        QTest::newRow("own channel, not another one")
            << 4 << 5.0 << 3.0
            << Ticks{{{{9, 4, 9, 9, 9}, 2, 0, 0},
                      {{9, 6, 9, 9, 9}, 2, 0, 1},
                      {{9, 4, 9, 9, 9}, 2, 0, 1},
                      {{9, 2, 9, 9, 9}, 2, 0, 0}}};
        QTest::newRow("list at 0 is always off, rising")
            << 2 << 5.0 << 3.0 << Ticks{{{all(6), 0, 0, 0}, {all(9), 0, 0, 0}}};
        // 1 V and 0 V are both below the on limit of 3, so only the list position keeps the output
        // off.
        QTest::newRow("list at 0 is always off, falling")
            << 2 << 3.0 << 5.0 << Ticks{{{all(1), 0, 0, 0}, {all(0), 0, 0, 0}}};
        QTest::newRow("list at 0 after being on")
            << 1 << 5.0 << 3.0 << Ticks{{{all(7), 1, 0, 1}, {all(7), 0, 0, 0}}};
        // With nothing chosen the 20 V on the channels are not read; the kept voltage is still its
        // initial 0 V, which is not above 10.
        QTest::newRow("nothing chosen, rising on the kept 0 V")
            << 1 << 10.0 << 0.0 << Ticks{{{all(20), -1, 0, 0}}};
        // The same kept 0 V is below 3, so a falling rule switches the output on although no
        // channel was chosen.
        QTest::newRow("nothing chosen, falling on the kept 0 V")
            << 5 << 3.0 << 5.0 << Ticks{{{all(9), -1, 0, 1}, {all(9), -1, 0, 1}}};
        // The first tick takes 7 V from channel 3, the second keeps that 7 V although the channel
        // has dropped to 0, and the third reads the 0 V and switches off.
        QTest::newRow("nothing chosen keeps the last voltage taken")
            << 3 << 5.0 << 3.0
            << Ticks{{{all(7), 3, 0, 1}, {all(0), -1, 0, 1}, {all(0), 3, 0, 0}}};

        // With the other list at 0 the chosen channel's voltage is used as it is, not a
        // difference.
        QTest::newRow("6 on its first list alone")
            << 6 << 5.0 << 3.0
            << Ticks{{{{0, 6, 0, 0, 0}, 2, 0, 1}, {{9, 2, 9, 9, 9}, 2, 0, 0}}};
        QTest::newRow("6 on its second list alone")
            << 6 << 5.0 << 3.0
            << Ticks{{{{0, 0, 6, 0, 0}, 0, 3, 1}, {{9, 9, 2, 9, 9}, 0, 3, 0}}};
        // The sign of the difference does not count: 7 - 3 and 3 - 7 both give 4 V, above the on
        // limit of 3.
        QTest::newRow("6 on the difference, rising")
            << 6 << 3.0 << 1.0
            << Ticks{{{{7, 3, 0, 0, 0}, 1, 2, 1},
                      {{0, 0, 0, 0, 0}, 1, 2, 0},
                      {{3, 7, 0, 0, 0}, 1, 2, 1},
                      {{0, 0, 0, 0, 0}, 1, 2, 0}}};
        // The differences are 0.5 (on), 2 (held on), 4 (off), 2 (held off) and 0.5 (on again).
        QTest::newRow("6 on the difference, falling")
            << 6 << 1.0 << 3.0
            << Ticks{{{{0.5, 0, 0, 0, 0}, 1, 2, 1},
                      {{2, 0, 0, 0, 0}, 1, 2, 1},
                      {{4, 0, 0, 0, 0}, 1, 2, 0},
                      {{2, 0, 0, 0, 0}, 1, 2, 0},
                      {{0, 0.5, 0, 0, 0}, 1, 2, 1}}};
        // A difference of 0 V would be below 3 and switch a falling rule on, but two lists at 0
        // force the output off first.
        QTest::newRow("6 with both lists at 0")
            << 6 << 3.0 << 5.0 << Ticks{{{all(0), 0, 0, 0}, {all(1), 0, 0, 0}}};
        QTest::newRow("6 with both lists at 0 after being on")
            << 6 << 5.0 << 3.0 << Ticks{{{all(7), 1, 0, 1}, {all(7), 0, 0, 0}}};
        QTest::newRow("6 with nothing chosen: difference of the kept 0 V")
            << 6 << 3.0 << 5.0 << Ticks{{{all(9), -1, -1, 1}}};
        // The unchosen second list still holds 0 V, so the differences are 7 - 0 = 7 and 0.5 - 0 =
        // 0.5; the 9 V on the other channels are ignored.
        QTest::newRow("6 with one list unchosen: difference to its kept voltage")
            << 6 << 3.0 << 1.0
            << Ticks{{{{7, 0, 0, 0, 0}, 1, -1, 1}, {{0.5, 9, 9, 9, 9}, 1, -1, 0}}};
        // clang-format on
    }
    void evaluation()
    {
        QFETCH(int, output);
        QFETCH(double, on);
        QFETCH(double, off);
        QFETCH(Ticks, ticks);
        // Declared outside the loop, because the kept voltages and the states must carry over from
        // tick to tick.
        OutputEvaluation e;
        OutputSettings s;
        OneBased<int32_t, 6> states;
        for (std::size_t i = 0; i < ticks.list.size(); ++i) {
            const Tick &t = ticks.list[i];
            // Output 6 has two lists and limits in fields of their own; outputs 1 to 5 each have
            // an entry in rules.
            if (output == 6) {
                s.first6 = t.first;
                s.second6 = t.second;
                s.on6 = on;
                s.off6 = off;
            } else {
                s.rules[output] = {t.first, on, off};
            }
            e.run(
                s, states, [&t](int ch) { return t.volts.at(std::size_t(ch - 1)); }, [](int) {});
            QVERIFY2(states[output] == t.expected, qPrintable(QString("tick %1").arg(i + 1)));
        }
    }

    void readsOnlyChannelsTheListsName()
    {
        OutputEvaluation e;
        OutputSettings s;
        s.rules[1].selector = -1;
        s.rules[2].selector = 0;
        s.rules[3].selector = 3;
        s.rules[4].selector = -1;
        s.rules[5].selector = 5;
        s.first6 = 0;
        s.second6 = 2;
        OneBased<int32_t, 6> states;
        QList<int> read;
        QList<int> shown;
        e.run(
            s, states,
            [&read](int ch) {
                read.append(ch);
                return 1.0;
            },
            [&shown](int k) { shown.append(k); });
        // Lists at -1 or 0 cause no read. Outputs 3 and 5 read their channels, and output 6 only
        // its second list.
        QCOMPARE(read, QList<int>({3, 5, 2}));
        // The display callback runs for all six outputs, also for those that read nothing.
        QCOMPARE(shown, QList<int>({1, 2, 3, 4, 5, 6}));
        QCOMPARE(e.switchVolts()[3], 1.0);
        // Slot 7 holds the voltage of output 6's second list and slot 6 that of its first, which
        // is at 0 here.
        QCOMPARE(e.switchVolts()[7], 1.0);
        QCOMPARE(e.switchVolts()[6], 0.0);
    }

    void failedReadEndsTheEvaluationAtThatOutput()
    {
        OutputEvaluation e;
        OutputSettings s;
        for (int k = 1; k <= 5; ++k)
            s.rules[k] = {k, 5, 3};
        s.first6 = 1;
        s.second6 = 0;
        s.on6 = 5;
        s.off6 = 3;
        OneBased<int32_t, 6> states;
        // Starting with every output on makes an output that was switched off differ from one that
        // was not reached.
        states.fill(1);
        QList<int> shown;
        auto channel = [](int ch) {
            if (ch == 3)
                throw AppError("bad");
            return 0.0;
        };
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 e.run(s, states, channel, [&shown](int k) { shown.append(k); }));
        QCOMPARE(shown, QList<int>({1, 2}));
        // 0 V is below the off limit of 3, so outputs 1 and 2 go off before channel 3 raises; 3 to
        // 6 keep their state.
        QCOMPARE(states.items, (std::array<int32_t, 6>{0, 0, 1, 1, 1, 1}));
    }
};

ORTAVIX_TEST(SwitchingRuleTest)
#include "switching_rule_test.moc"
