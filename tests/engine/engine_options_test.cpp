// The options both programs take for the day file's rewrites and the pace of
// polling.
#include "engine/engine_options.h"
#include "support/program_run.h"
#include "support/test_registry.h"

#include <QTest>

// Checks the options at two levels: readOptions() called directly for values and fault kinds, then
// the desktop program run as a process for its exit status and wording.
class EngineOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void takesOurOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("fault"); // OptionFault::Kind, -1: none
        QTest::addColumn<int>("logEvery");
        QTest::addColumn<int>("cycleMs");
        // -1 stands for no fault on both sides of the comparison in the test below.
        const int none = -1, bad = int(OptionFault::Kind::BadValue),
                  missing = int(OptionFault::Kind::MissingValue),
                  unknown = int(OptionFault::Kind::Unknown);
        // clang-format off
        QTest::newRow("period as the next word") << QStringList{"--log-every", "60"} << none << 60 << 0;
        // The value after = completes the option, so "x" is read as a word of its own and refused.
        // The 5 read before the fault stays in the options.
        QTest::newRow("period after =: the next word is another") << QStringList{"--log-every=5", "x"} << unknown << 5 << 0;
        QTest::newRow("a day at most") << QStringList{"--log-every", "86400"} << none << 86400 << 0;
        // logEvery stays at its default of 1 when just the cycle is given.
        QTest::newRow("cycle") << QStringList{"--cycle-ms", "250"} << none << 1 << 250;
        QTest::newRow("cycle 0: as fast as the box") << QStringList{"--cycle-ms=0"} << none << 1 << 0;
        // A refused value leaves the default in place: 1 here, not 0.
        QTest::newRow("period 0") << QStringList{"--log-every", "0"} << bad << 1 << 0;
        // One second over 24 * 3600 = 86400.
        QTest::newRow("period over a day") << QStringList{"--log-every", "86401"} << bad << 1 << 0;
        QTest::newRow("period with a unit") << QStringList{"--log-every", "60s"} << bad << 1 << 0;
        // The sign is refused although 60 is within range.
        QTest::newRow("period with a sign") << QStringList{"--log-every", "+60"} << bad << 1 << 0;
        QTest::newRow("period missing") << QStringList{"--log-every"} << missing << 1 << 0;
        // An empty value after = is a bad value, whereas an option with no word after it is a
        // missing one.
        QTest::newRow("empty after =") << QStringList{"--cycle-ms="} << bad << 1 << 0;
        // "-5" is taken as the option's value in spite of its dash, so the fault is a bad value
        // and not an unknown option.
        QTest::newRow("negative cycle") << QStringList{"--cycle-ms", "-5"} << bad << 1 << 0;
        QTest::newRow("cycle over a minute") << QStringList{"--cycle-ms", "60001"} << bad << 1 << 0;
        QTest::newRow("another option") << QStringList{"--port", "x"} << unknown << 1 << 0;
        // Names are compared whole, so a longer word that begins with ours does not match.
        QTest::newRow("a prefix of ours") << QStringList{"--log-everyday", "1"} << unknown << 1 << 0;
        // clang-format on
    }
    void takesOurOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, fault);
        QFETCH(int, logEvery);
        QFETCH(int, cycleMs);
        EngineOptions options;
        // The rows are tied to this options object: reading the words fills it in, and the checks
        // below look there for the values.
        const std::optional<OptionFault> found =
            readOptions(args, engineOptionRows(options), UnknownWords::Refused);
        QCOMPARE(found ? int(found->kind) : -1, fault);
        if (found) // the program words them
            QVERIFY(found->text.isEmpty());
        QCOMPARE(options.logEvery.count(), logEvery);
        QCOMPARE(options.cycleMs, cycleMs);
    }

    // The desktop program refuses a bad value before it needs a display,
    // either spelling.
    void desktopProgramRefusesABadValue_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("fault");
        QTest::newRow("next word")
            << QStringList{"--cycle-ms", "fast"} << "--cycle-ms: недопустимое значение";
        QTest::newRow("after =") << QStringList{"--cycle-ms=fast"}
                                 << "--cycle-ms: недопустимое значение";
        // The program words a missing value just like a bad one, though readOptions() tells them
        // apart.
        QTest::newRow("missing") << QStringList{"--log-every"}
                                 << "--log-every: недопустимое значение";
        QTest::newRow("a flag with a value") << QStringList{"--mqtt-homeassistant=yes"}
                                             << "--mqtt-homeassistant: недопустимое значение";
        QTest::newRow("an MQTT fault in its own words")
            << QStringList{"--mqtt-topic="} << "--mqtt-topic: не указано значение";
    }
    void desktopProgramRefusesABadValue()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, fault);
        // Run without a display, so reaching the message shows that the options were judged before
        // one was needed.
        const ProgramRun run = runProgramWithoutDisplay(args);
        QCOMPARE(run.status, 2);
        // The line break right after the fault means that nothing may follow it on its line, and
        // the usage text comes next.
        QVERIFY2(QString::fromUtf8(run.err).startsWith("ortavix: " + fault + "\nИспользование:"),
                 qPrintable(run.err));
    }
};

ORTAVIX_TEST(EngineOptionsTest)
#include "engine_options_test.moc"
