// The options both programs take for the day file's rewrites and the pace of
// polling.
#include "engine/engine_options.h"
#include "support/program_run.h"
#include "support/test_registry.h"

#include <QTest>

class EngineOptionsTest : public QObject
{
    Q_OBJECT
private slots:
    void takesOurOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("taken"); // OptionTaken
        QTest::addColumn<int>("logEvery");
        QTest::addColumn<int>("cycleMs");
        QTest::addColumn<int>("next"); // the index after the words taken
        const int t = int(OptionTaken::Taken), bad = int(OptionTaken::BadValue),
                  no = int(OptionTaken::NotOurs);
        // clang-format off
        QTest::newRow("period as the next word") << QStringList{"--log-every", "60"} << t << 60 << 0 << 2;
        QTest::newRow("period after =") << QStringList{"--log-every=5", "x"} << t << 5 << 0 << 1;
        QTest::newRow("a day at most") << QStringList{"--log-every", "86400"} << t << 86400 << 0 << 2;
        QTest::newRow("cycle") << QStringList{"--cycle-ms", "250"} << t << 1 << 250 << 2;
        QTest::newRow("cycle 0: as fast as the box") << QStringList{"--cycle-ms=0"} << t << 1 << 0 << 1;
        QTest::newRow("period 0") << QStringList{"--log-every", "0"} << bad << 1 << 0 << 0;
        QTest::newRow("period over a day") << QStringList{"--log-every", "86401"} << bad << 1 << 0 << 0;
        QTest::newRow("period with a unit") << QStringList{"--log-every", "60s"} << bad << 1 << 0 << 0;
        QTest::newRow("period with a sign") << QStringList{"--log-every", "+60"} << bad << 1 << 0 << 0;
        QTest::newRow("period missing") << QStringList{"--log-every"} << bad << 1 << 0 << 0;
        QTest::newRow("empty after =") << QStringList{"--cycle-ms="} << bad << 1 << 0 << 0;
        QTest::newRow("negative cycle") << QStringList{"--cycle-ms", "-5"} << bad << 1 << 0 << 0;
        QTest::newRow("cycle over a minute") << QStringList{"--cycle-ms", "60001"} << bad << 1 << 0 << 0;
        QTest::newRow("another option") << QStringList{"--port", "x"} << no << 1 << 0 << 0;
        QTest::newRow("a prefix of ours") << QStringList{"--log-everyday", "1"} << no << 1 << 0 << 0;
        // clang-format on
    }
    void takesOurOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, taken);
        QFETCH(int, logEvery);
        QFETCH(int, cycleMs);
        QFETCH(int, next);
        EngineOptions options;
        qsizetype i = 0;
        QCOMPARE(int(takeEngineOption(args, i, options)), taken);
        if (taken == int(OptionTaken::Taken))
            QCOMPARE(i + 1, qsizetype(next)); // left on the last word taken
        QCOMPARE(options.logEvery.count(), logEvery);
        QCOMPARE(options.cycleMs, cycleMs);
    }

    // The desktop program refuses a bad value before it needs a display.
    void desktopProgramRefusesABadValue()
    {
        const ProgramRun run = runProgramWithoutDisplay({"--cycle-ms", "fast"});
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.startsWith("ortavix: --cycle-ms: недопустимое значение\nИспользование:"),
                 qPrintable(run.err));
    }
};

ORTAVIX_TEST(EngineOptionsTest)
#include "engine_options_test.moc"
