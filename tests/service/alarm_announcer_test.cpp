// The alarm lines the service writes: which channels, in what number format,
// and how often while a value hovers at a limit.

#include "service/alarm_announcer.h"
#include "service/service_controls.h"
#include "service/service_rules.h"
#include "support/test_registry.h"

#include <QTest>

namespace {
// One tick's state of channel 1 at a moment: its extreme and voltage text.
struct Step {
    // A reading of the test's own clock, not real time.
    qint64 ms;
    Extreme extreme;
    QString voltage;
};
} // namespace
// Lets QList<Step> pass through a test column. It has to stand outside the unnamed namespace,
// after Step is complete.
Q_DECLARE_METATYPE(Step)

class AlarmAnnouncerTest : public QObject
{
    Q_OBJECT
private slots:
    void linesForTicks_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("fullScale");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QStringList>("lines");
        const Extreme hi = Extreme::AboveMax;
        const Extreme lo = Extreme::BelowMin;
        const Extreme ok = Extreme::Normal;
        QTest::newRow("alarm off: nothing")
            << false << "10" << QList<Step>{{0, hi, "9,765625"}, {500, ok, "1"}} << QStringList{};
        // Full scale 10 gives two digits before the comma and three after, so 9,765625 becomes
        // 09,766. The normal state at the start is not announced.
        QTest::newRow("raised and cleared, day file's format")
            << true << "10" << QList<Step>{{0, ok, "1"}, {500, hi, "9,765625"}, {1000, ok, "4,5"}}
            << QStringList{"канал 1: тревога, 09,766 В выше MAX 5",
                           "канал 1: тревога снята, 04,500 В"};
        // An alarm present at the first tick is announced with no normal one before it. Full scale
        // 100 moves the comma, so 0,5 becomes 000,50.
        QTest::newRow("below MIN, full scale 100")
            << true << "100" << QList<Step>{{0, lo, "0,5"}}
            << QStringList{"канал 1: тревога, 000,50 В ниже MIN 1"};
        // Lines fall at 0 and 1000. The changes at 2000, 3000 and 4000 are held until 61000, a
        // minute after the last line, and reported as 3. Those at 62000 and 63000 come out at
        // 121000 as 2, though the state is the one last told. At 181000 nothing has changed, so no
        // line.
        QTest::newRow("flapping: one line a minute, saying how much it held")
            << true << "10" << QList<Step>{{0, hi, "6"},      {1000, ok, "4"},   {2000, hi, "6"},
                                           {3000, ok, "4"},   {4000, hi, "6"},   {60999, hi, "6"},
                                           {61000, hi, "6"},  {62000, ok, "4"},  {63000, hi, "6"},
                                           {120999, hi, "6"}, {121000, hi, "6"}, {181000, hi, "6"},
                                           {181500, ok, "4"}}
            << QStringList{"канал 1: тревога, 06,000 В выше MAX 5",
                           "канал 1: тревога снята, 04,000 В",
                           "канал 1: тревога, 06,000 В выше MAX 5 (за минуту не показано смен: "
                           "3; тревога дребезжит, о канале не чаще строки в минуту)",
                           "канал 1: тревога, 06,000 В выше MAX 5 (за минуту не показано смен: "
                           "2; тревога дребезжит, о канале не чаще строки в минуту)",
                           // A quiet minute later it is told at once again.
                           "канал 1: тревога снята, 04,000 В"};
    }
    void linesForTicks()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, fullScale);
        QFETCH(QList<Step>, steps);
        QFETCH(QStringList, lines);
        LiveValues live;
        ServiceAlarms alarms;
        AlarmSettings limits;
        limits[1] = {1, 5, enabled, 0};
        alarms.useSettings(limits);
        ReadoutSettings readout;
        readout.numbers.fullScale = TypedNumber<int>::read(fullScale);
        const ServiceControls controls(readout, false);
        qint64 now = 0;
        QStringList said;
        // The lambdas refer to said and now, so both are declared first and outlive the announcer.
        AlarmAnnouncer announcer(
            live, alarms, controls, [&said](const QString &line) { said << line; },
            [&now] { return now; });
        for (const Step &step : steps) {
            // Clock and values are set before tickDone(), which prompts the announcer. The extreme
            // is given by hand, not worked out from the voltage, so a row must keep the two in
            // agreement.
            now = step.ms;
            live.extremes[1] = step.extreme;
            live.volts[1] = TypedNumber<double>::read(step.voltage);
            live.tickDone();
        }
        QCOMPARE(said, lines);
    }
};

ORTAVIX_TEST(AlarmAnnouncerTest)
#include "alarm_announcer_test.moc"
