// Which seconds the log's steps left without a line, told once per spell.

#include "daylog/missing_seconds.h"
#include "support/test_registry.h"

#include <QTest>

// Plays written steps into MissingSeconds and gathers what it tells, so a row covers both the
// wording and how often a spell is told.
class MissingSecondsTest : public QObject
{
    Q_OBJECT
private slots:
    // Each step is "hh:mm:ss.zzz" (its second has its line), the same and a
    // reason (it has none), "pause", or "set" and a time: the clock set
    // there between two steps, no time passing.
    void spells_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        // clang-format off
        QTest::newRow("every second") << QStringList{"12:00:00.900", "12:00:01.400", "12:00:01.900"}
            << QStringList{};
        // Only 12:00:01 is missing: the tick at 12:00:02.100 still gives its own second a line.
        // The 1200 ms run from 00.900 to 02.100.
        QTest::newRow("a tick late by a second")
            << QStringList{"12:00:00.900", "12:00:02.100"}
            << QStringList{"нет строк за 12:00:01: такт опоздал: 1200 мс между тактами"};
        QTest::newRow("a tick late by seconds")
            << QStringList{"12:00:00.500", "12:00:04.500"}
            << QStringList{"нет строк за 12:00:01–12:00:03: такт опоздал: 4000 мс между тактами"};
        // The failure at 01.500 costs nothing, as that second already has its line from 01.000.
        // The spell starts at 12:00:02 and is told when 12:00:04 logs.
        QTest::newRow("failing steps: one spell, once")
            << QStringList{"12:00:01.000", "12:00:01.500 x", "12:00:02.000 x", "12:00:02.500 x",
                           "12:00:03.000 x", "12:00:04.000"}
            << QStringList{"нет строк за 12:00:02–12:00:03: x"};
        // A later step can still fill the second, so a failure is not final until its second is
        // over.
        QTest::newRow("a step that failed, then one that logged, in one second")
            << QStringList{"12:00:01.000", "12:00:02.000 x", "12:00:02.500", "12:00:03.000"}
            << QStringList{};
        // The reasons differ, so the neighbouring seconds 01 and 02 are not joined into one range.
        QTest::newRow("a late tick, then a failure: two spells")
            << QStringList{"12:00:00.900", "12:00:02.100 x", "12:00:03.000"}
            << QStringList{"нет строк за 12:00:01: такт опоздал: 1200 мс между тактами",
                           "нет строк за 12:00:02: x"};
        QTest::newRow("a pause is no gap")
            << QStringList{"12:00:01.000", "pause", "12:00:09.000"} << QStringList{};
        QTest::newRow("a spell ends with a pause")
            << QStringList{"12:00:01.000 x", "pause"} << QStringList{"нет строк за 12:00:01: x"};
        // 500 ms pass between the two steps. The set moves the clock from 12:00:01 to 13:00:00, so
        // setMs is 3599000, and the last step's elapsed time is 3600500 - 3599000 = 1500 against
        // 1000 for the first.
        QTest::newRow("the clock set forward is no late tick")
            << QStringList{"12:00:01.000", "set 13:00:00.000", "13:00:00.500"} << QStringList{};
        // clang-format on
    }
    void spells()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        const QDate day(2026, 12, 18);
        MissingSeconds missing;
        QStringList said;
        qint64 setMs = 0; // the clock's moves, which elapsed time does not see
        QDateTime last;
        for (const QString &step : steps) {
            if (step == "pause") {
                said += missing.pause();
                continue;
            }
            const bool set = step.startsWith("set ");
            const QString text = set ? step.mid(4) : step;
            // The time takes 12 characters and a space follows, so the reason starts at 13. A step
            // without one yields empty text there, which stands for a second that has its line.
            const QDateTime at(day, QTime::fromString(text.left(12), "HH:mm:ss.zzz"));
            if (set) {
                // Measured from the last step or set, so a row must have a step before its first
                // set: from an invalid time msecsTo gives 0 and the move would be missed.
                setMs += last.msecsTo(at);
                last = at;
                continue;
            }
            const qint64 elapsed = QDateTime(day, QTime(12, 0)).msecsTo(at) - setMs;
            said += missing.step(at, elapsed, text.mid(13));
            last = at;
        }
        // Ends the run so that a spell still open is told. In a row that already ends with a pause
        // this is a second one, and it must add nothing.
        said += missing.pause();
        QCOMPARE(said, told);
    }

    void givenUpLines()
    {
        // Two seconds are written as a range from first to last, one stands alone, and an empty
        // list gives no text at all.
        QCOMPARE(MissingSeconds::lost({"23:59:58", "23:59:59"}, "y"),
                 QString("нет строк за 23:59:58–23:59:59: y"));
        QCOMPARE(MissingSeconds::lost({"23:59:59"}, "y"), QString("нет строк за 23:59:59: y"));
        QCOMPARE(MissingSeconds::lost({}, "y"), QString());
    }
};

ORTAVIX_TEST(MissingSecondsTest)
#include "missing_seconds_test.moc"
