// Where the outputs' evaluation starts: from the live states, or, for new
// rules, from every output off. An evaluation from all off that raises
// before output 1 has its state leaves the states as they were.

#include "core/app_error.h"
#include "core/live_values.h"
#include "supervision/supervision_rules.h"
#include "supervision_fixture.h"
#include "support/test_registry.h"

#include <QTest>

Q_DECLARE_METATYPE(OutputsFrom)

namespace {
QString outputStates(const LiveValues &live)
{
    QString out;
    for (int n = 1; n <= OutputCount; ++n)
        out += live.outputSwitchedOn(n) ? '1' : '0';
    return out;
}
} // namespace

class SwitchOutputsTest : public QObject
{
    Q_OBJECT
private slots:
    void startsFromTheChosenStates_data()
    {
        QTest::addColumn<OutputsFrom>("from");
        QTest::addColumn<QStringList>("volts");
        QTest::addColumn<QString>("states");
        QTest::addColumn<bool>("raises");
        // Outputs 1..5 follow channels 1..5, on above 10 V, off below 1 V: 5 V holds
        // an output where it was, 12 V switches it on, 0 V off. Output 6 has
        // no list, so it goes off once evaluated.
        // clang-format off
        QTest::newRow("from the live states, held")
            << OutputsFrom::LiveStates << QStringList(5, "5") << "111110" << false;
        QTest::newRow("from all off, held off")
            << OutputsFrom::AllOff << QStringList(5, "5") << "000000" << false;
        QTest::newRow("from all off, 12 V switches on")
            << OutputsFrom::AllOff << QStringList{"12", "5", "12", "5", "5"} << "101000" << false;
        QTest::newRow("from all off, channel 1 not a number: as they were")
            << OutputsFrom::AllOff << QStringList{"x", "12", "12", "12", "12"} << "111111" << true;
        QTest::newRow("from all off, channel 3 not a number: the rest off")
            << OutputsFrom::AllOff << QStringList{"12", "5", "x", "12", "12"} << "100000" << true;
        QTest::newRow("from the live states, channel 3 not a number: the rest kept")
            << OutputsFrom::LiveStates << QStringList{"0", "5", "x", "5", "5"} << "011111" << true;
        // clang-format on
    }
    void startsFromTheChosenStates()
    {
        QFETCH(OutputsFrom, from);
        QFETCH(QStringList, volts);
        QFETCH(QString, states);
        QFETCH(bool, raises);
        TestProgram t; // port closed: the rules run on the voltages as they stand
        stopSupervisionTimer(t);
        LiveValues &live = t.live();
        live.outputOn.fill(1);
        for (int k = 1; k <= ChannelCount; ++k)
            live.volts[k] = TypedNumber<double>::read(volts.at(k - 1));
        OutputSettings rules;
        for (int k = 1; k <= OutputCount - 1; ++k)
            rules.rules[k] = {.selector = k, .on = 10, .off = 1};
        rules.first6 = Selector::NoChannel;
        rules.second6 = Selector::NoChannel;
        OutputEvaluation evaluation;
        bool raised = false;
        try {
            switchOutputs(
                evaluation, rules, live, nullptr, t.engine().link(), [](int) {}, from);
        } catch (const AppError &) {
            raised = true;
        }
        QCOMPARE(raised, raises);
        QCOMPARE(outputStates(live), states);
    }
};

ORTAVIX_TEST(SwitchOutputsTest)
#include "switch_outputs_test.moc"
