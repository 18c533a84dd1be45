/*
 * Checks the alarm decision for one voltage against its limits, along with the indicator's text
 * and colour and the pitch of the tone. checkAlarm() returns the result and plays through the tone
 * object it is given; a RecordingTone stands in for the sound, so the test can compare the exact
 * calls. Texts go through typedLimit() first, as checkAlarm() takes numbers.
 */
#include "supervision/alarm_check.h"
#include "supervision/supervision_settings.h"
#include "support/recording_tone.h"
#include "support/test_registry.h"

#include <QTest>

using Calls = QVector<RecordingTone::Call>;

class AlarmCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void check_data()
    {
        QTest::addColumn<QString>("voltage");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("result");
        QTest::addColumn<Calls>("tones");
        // The results travel as int because the column is declared as int; check() converts its
        // own result the same way.
        const int nor = int(Extreme::Normal), below = int(Extreme::BelowMin),
                  above = int(Extreme::AboveMax);
        const Calls none;
        // Each expected call carries the 300 that check() passes in, so a tone with another pitch
        // fails the row.
        const Calls one{{300, 10}};
        const Calls two{{300, 10}, {300, 10}};

        // clang-format off
        QTest::newRow("between") << "5" << "0" << "10" << true << nor << none;
        QTest::newRow("equal to MIN") << "0" << "0" << "10" << true << nor << none;
        QTest::newRow("equal to MAX") << "10" << "0" << "10" << true << nor << none;
        QTest::newRow("equal to a decimal MAX") << "2,5" << "1" << "2,5" << true << nor << none;
        // Only a voltage strictly outside the limits counts; the rows above show that one equal to
        // a limit is normal.
        QTest::newRow("below MIN") << "-0,01" << "0" << "10" << true << below << one;
        QTest::newRow("above MAX") << "10,5" << "0" << "10" << true << above << one;
        // Switching the alarm off silences the tone but does not change the result, so the
        // indicator still shows the violation.
        QTest::newRow("below MIN, alarm off") << "-1" << "0" << "10" << false << below << none;
        QTest::newRow("above MAX, alarm off") << "10,5" << "0" << "10" << false << above << none;
        // With the limits crossed, 4 is both below 5 and above 3. Both checks run and each plays a
        // tone, and the result of the maximum is the one that stays. Ending after the first match
        // would give one tone and the other result.
        QTest::newRow("MIN 5 MAX 3 voltage 4") << "4" << "5" << "3" << true << above << two;
        QTest::newRow("MIN 5 MAX 3 voltage 4, alarm off") << "4" << "5" << "3" << false << above
                                                          << none;
        // "abc" counts as 0, which is below the minimum of 1, so an unreadable voltage can raise
        // the alarm.
        QTest::newRow("voltage not a number is 0") << "abc" << "1" << "10" << true << below << one;
        QTest::newRow("start text 000 is 0") << "000" << "0" << "10" << true << nor << none;
        QTest::newRow("MIN not a number is 0") << "-0,5" << "x" << "10" << true << below << one;
        // An empty maximum is a limit of 0 and not a missing limit, so 0,1 V is already above it.
        QTest::newRow("empty MAX is 0") << "0,1" << "0" << "" << true << above << one;
        QTest::newRow("MAX not a number is 0, 0 V normal") << "0" << "0" << "?" << true << nor
                                                           << none;
        // clang-format on
    }
    void check()
    {
        QFETCH(QString, voltage);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(bool, enabled);
        QFETCH(int, result);
        QFETCH(Calls, tones);
        // A new recorder for each row, so calls from an earlier row are not counted.
        RecordingTone tone;
        // Each text as it enters: one that is not a number counts as 0.
        const Extreme e = checkAlarm(
            {typedLimit(voltage, 0), typedLimit(min, 0), typedLimit(max, 0), enabled, 300}, tone);
        QCOMPARE(int(e), result);
        QCOMPARE(tone.calls, tones);
    }

    void indicator_data()
    {
        // The texts are all five characters long, spaces included, and are compared exactly, so
        // the padding is part of the result.
        QTest::addColumn<int>("extreme");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("background");
        // clang-format off
        QTest::newRow("before the first tick") << int(Extreme::NotChecked) << "     " << 0x808080u;
        QTest::newRow("normal") << int(Extreme::Normal) << " nor " << 0x008000u;
        QTest::newRow("below") << int(Extreme::BelowMin) << " min " << 0x00FFFFu;
        QTest::newRow("above") << int(Extreme::AboveMax) << " max " << 0x0000FFu;
        // clang-format on
    }
    void indicator()
    {
        QFETCH(int, extreme);
        QFETCH(QString, text);
        QFETCH(uint, background);
        QCOMPARE(extremeText(Extreme(extreme)), text);
        QCOMPARE(extremeBackground(Extreme(extreme)), background);
    }

    void tonePitch_data()
    {
        // The pitch rises by 100 Hz per position, starting at 100: position 7 gives (7 + 1) * 100
        // = 800, and 15 gives 1600.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("hz");
        // clang-format off
        QTest::newRow("0") << 0 << 100;
        QTest::newRow("7") << 7 << 800;
        QTest::newRow("15") << 15 << 1600;
        // clang-format on
    }
    void tonePitch()
    {
        QFETCH(int, position);
        QFETCH(int, hz);
        QCOMPARE(alarmToneHz(position), hz);
    }
};

ORTAVIX_TEST(AlarmCheckTest)
#include "alarm_check_test.moc"
