/*
 * Drives whole supervision ticks through a test program with a fake port and a recording tone, and
 * checks that the outputs, the log step and the alarms run in that order. The log step is a
 * callback handed to supervisionTick, so a test can look at the program between the outputs and
 * the alarms, or throw there. An error in one step keeps the later ones from running. The tests of
 * the indicators and tones call checkAlarms directly, without outputs or log.
 */
#include "core/app_error.h"
#include "platform/error_report.h"
#include "supervision_fixture.h"
#include "support/fake_serial_service.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using Calls = QVector<RecordingTone::Call>;

namespace {
// The texts of indicators 1 to 5, in that order. Five spaces stand in an indicator that no alarm
// check has written yet.
QStringList indicatorTexts(TestProgram &t)
{
    QStringList out;
    for (int k = 1; k <= 5; ++k)
        out.append(t.mainWindow().extremeLabel(k)->text());
    return out;
}

QColor indicatorColour(TestProgram &t, int k)
{
    return t.mainWindow().extremeLabel(k)->palette().color(QPalette::Window);
}

// The list needs at least five texts, since at() does not allow an index past the end.
void setVoltages(TestProgram &t, const QStringList &texts)
{
    for (int k = 1; k <= 5; ++k)
        t.mainWindow().voltageEdit(k)->setText(texts.at(k - 1));
}
} // namespace

class SupervisionTickTest : public QObject
{
    Q_OBJECT
private slots:
    void stepsRunInOrder()
    {
        TestProgram t;
        // With the timer stopped, the tick counted and the bytes compared below come from the
        // explicit call alone.
        stopSupervisionTimer(t);
        openPortAndReadEveryInput(t);
        outputsWindow(t).channelList(1)->setCurrentIndex(1);
        outputsWindow(t).onVoltageEdit(1)->setText("5");
        // 7 V is above output 1's on voltage of 5, so this tick has to switch it on: the wire then
        // carries a capital A, and lower-case letters for the five outputs that stay off.
        t.mainWindow().voltageEdit(1)->setText("7");

        int logSteps = 0;
        QStringList seenByLog;
        // -1 is no output state, so the comparison fails if the log step never ran.
        int outputSeenByLog = -1;
        QByteArray wireSeenByLog;
        // Copies are taken inside the callback because the alarms rewrite the indicators before
        // supervisionTick returns.
        const auto log = [&] {
            ++logSteps;
            outputSeenByLog = t.live().outputOn[1];
            wireSeenByLog = t.fakePort->written;
            seenByLog = indicatorTexts(t);
        };
        supervisionTick(t, log);
        QCOMPARE(logSteps, 1);
        // The log sees this tick's outputs, already sent, and the indicators
        // still as before the tick.
        QCOMPARE(outputSeenByLog, 1);
        QCOMPARE(wireSeenByLog, QByteArray("Abcdef"));
        QCOMPARE(seenByLog, QStringList(5, "     "));
        QCOMPARE(indicatorTexts(t), QStringList({" nor ", " nor ", " nor ", " nor ", " nor "}));
        QCOMPARE(indicatorColour(t, 1), QColor(0x00, 0x80, 0x00));
    }

    void indicators_data()
    {
        QTest::addColumn<QStringList>("voltages");
        QTest::addColumn<QStringList>("shown");
        // clang-format off
        QTest::newRow("start texts 000")
            << QStringList(5, "000") << QStringList(5, " nor ");
        // Without settings the band runs from 0 to 10: -0,1 is below it, 10,5 above it, and 10
        // itself still inside. A text that is no number shows nor and raises nothing here.
        QTest::newRow("each kind")
            << QStringList({"5", "-0,1", "10,5", "abc", "10"})
            << QStringList({" nor ", " min ", " max ", " nor ", " nor "});
        // clang-format on
    }
    void indicators()
    {
        QFETCH(QStringList, voltages);
        QFETCH(QStringList, shown);
        TestProgram t;
        setVoltages(t, voltages);
        checkAlarms(alarmsWindow(t), t.live(), &t.mainWindow(), *t.tone);
        QCOMPARE(indicatorTexts(t), shown);
        const QHash<QString, QColor> colours = {{" nor ", QColor(0x00, 0x80, 0x00)},
                                                {" min ", QColor(0xFF, 0xFF, 0x00)},
                                                {" max ", QColor(0xFF, 0x00, 0x00)}};
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(indicatorColour(t, k), colours.value(shown.at(k - 1)));
            QCOMPARE(t.mainWindow().extremeLabel(k)->palette().color(QPalette::WindowText),
                     QColor(0x00, 0x00, 0xFF));
        }
        QVERIFY(t.tone->calls.isEmpty()); // no alarm is on without settings
    }

    void tonesFollowTheAlarmWindow()
    {
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        setVoltages(t, {"10,5", "-1", "4", "4", "4"});
        f.alarmSoundBox(1)->setChecked(true);
        f.alarmSoundBox(2)->setChecked(true);
        f.toneSlider(2)->setValue(7); // previews 800 Hz
        f.alarmSoundBox(3)->setChecked(true);
        // With the minimum above the maximum, 4 V breaks both limits (4 < 5 and 4 > 3). Channel 3
        // then sounds twice, and its indicator ends on max.
        f.minEdit(3)->setText("5");
        f.maxEdit(3)->setText("3");
        f.minEdit(4)->setText("5"); // below MIN, but channel 4 is silent
        // Moving the slider has already played a preview, which must not count as an alarm.
        t.tone->calls.clear();

        checkAlarms(alarmsWindow(t), t.live(), &t.mainWindow(), *t.tone);
        QCOMPARE(indicatorTexts(t), QStringList({" max ", " min ", " max ", " min ", " nor "}));
        // In channel order: 100 Hz for channel 1, 800 Hz for channel 2, and 100 Hz twice for
        // channel 3.
        QCOMPARE(t.tone->calls, (Calls{{100, 10}, {800, 10}, {100, 10}, {100, 10}}));

        // Nothing is kept: the next tick checks and sounds again.
        checkAlarms(alarmsWindow(t), t.live(), &t.mainWindow(), *t.tone);
        QCOMPARE(t.tone->calls.size(), 8);
        f.alarmSoundBox(1)->setChecked(false);
        f.maxEdit(1)->setText("11");
        checkAlarms(alarmsWindow(t), t.live(), &t.mainWindow(), *t.tone);
        QCOMPARE(t.mainWindow().extremeLabel(1)->text(), QString(" nor "));
        // Channel 1 is silent now, so one tone from channel 2 and two from channel 3 are added: 8
        // + 3 = 11.
        QCOMPARE(t.tone->calls.size(), 11);
    }

    void failingStepEndsTheTickAndIsReportedOnce()
    {
        TestProgram t;
        stopSupervisionTimer(t);
        openPortAndReadEveryInput(t);
        // Output 2 follows channel 2, whose text abc cannot be read as a voltage, so the tick
        // fails in its first step.
        outputsWindow(t).channelList(2)->setCurrentIndex(2);
        // Channel 5 at 20 V would sound if the alarms were reached, which gives the empty tone
        // list below its meaning.
        alarmsWindow(t).alarmSoundBox(5)->setChecked(true);
        setVoltages(t, {"1", "abc", "1", "1", "20"});
        int logSteps = 0;
        const auto tick = [&] {
            // The guard catches the error and reports it, so the lambda can be called again after
            // a failed tick.
            runGuarded(*t.program().platform.errors,
                       [&] { supervisionTick(t, [&] { ++logSteps; }); });
        };
        for (int i = 0; i < 5; ++i)
            tick();
        const QString text = "'abc' is not a valid floating point value";
        // Five failures with the same text make one entry with a count of 5.
        QCOMPARE(t.errors->tally().entries().size(), 1);
        QCOMPARE(t.errors->tally().count(text), 5);
        QCOMPARE(logSteps, 0);
        QCOMPARE(indicatorTexts(t), QStringList(5, "     "));
        QVERIFY(t.tone->calls.isEmpty());
        // No letter goes out, not even for output 1, which comes before the failing output.
        QVERIFY(t.fakePort->writes.isEmpty());

        // Mended, the next tick runs whole.
        t.mainWindow().voltageEdit(2)->setText("2");
        tick();
        QCOMPARE(logSteps, 1);
        QCOMPARE(t.mainWindow().extremeLabel(5)->text(), QString(" max "));
        QCOMPARE(t.tone->calls, (Calls{{100, 10}}));
        QCOMPARE(t.fakePort->written, QByteArray("abcdef"));
        QCOMPARE(t.errors->tally().entries().size(), 1);
    }

    void failingLogStepSkipsTheAlarms()
    {
        TestProgram t;
        stopSupervisionTimer(t);
        const auto log = [] { throw AppError("log failed"); };
        runGuarded(*t.program().platform.errors, [&] { supervisionTick(t, log); });
        QCOMPARE(t.errors->tally().count("log failed"), 1);
        QCOMPARE(outputsWindow(t).stateLabel(1)->text(), QString("откл")); // outputs ran first
        QCOMPARE(indicatorTexts(t), QStringList(5, "     "));
    }
};

ORTAVIX_TEST(SupervisionTickTest)
#include "supervision_tick_test.moc"
