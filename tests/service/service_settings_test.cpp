// What the service takes from the settings file: the windows' defaults
// without one, the outputs' lists and the alarms' tones as the windows read
// them, and the acquisition tick's pace.

#include "app/program.h"
#include "service/service_controls.h"
#include "service/service_settings.h"
#include "service/service_settings_file.h"
#include "settings/settings_file.h"
#include "settings/settings_record.h"
#include "supervision/alarms_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <functional>

// Follows settings from a stored record to the values the service runs on. settingsRecordFault()
// names what makes a record unacceptable, serviceSettingsFrom() turns a record, or the lack of
// one, into settings, and ServiceControls sets the polling pace from them. One test goes through a
// file saved by the desktop program's own windows; the others build their input in memory.
// Declaring the function type to Qt's meta-type system lets a table row carry a change to be made
// to a record.
Q_DECLARE_METATYPE(std::function<void(SettingsRecord &)>)

class ServiceSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    // What the desktop program never writes makes a record no settings file.
    void recordFaults_data()
    {
        using Change = std::function<void(SettingsRecord &)>;
        // A row holds one change to an acceptable record and the fault text it must give; an empty
        // text means the record is still accepted.
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("fault");
        // Proves that the starting record passes, so a fault in another row comes from that row's
        // change.
        QTest::newRow("as written") << Change([](SettingsRecord &) {}) << "";
        QTest::newRow("a huge interval is a choice")
            << Change([](SettingsRecord &r) { r.PollSpeed = 2000000000; }) << "";
        QTest::newRow("threshold not a number")
            << Change([](SettingsRecord &r) { r.TriggerVolts[3] = std::nan(""); })
            << "порог включения выхода 3: nan";
        // Size alone is no fault: 1e16 is finite and accepted, while the infinite scale below is
        // refused.
        QTest::newRow("a huge scale is a choice")
            << Change([](SettingsRecord &r) { r.Scale[2].UpperValue = 1e16; }) << "";
        QTest::newRow("MAX not a number")
            << Change([](SettingsRecord &r) { r.AlarmMax[2] = -INFINITY; }) << "MAX канала 2: -inf";
        QTest::newRow("scale infinite")
            << Change([](SettingsRecord &r) { r.Scale[5].UpperValue = INFINITY; })
            << "шкала показаний канала 5: inf";
        QTest::newRow("alarm switch 7") << Change([](SettingsRecord &r) { r.AlarmEnabled[4] = 7; })
                                        << "сигнализация канала 4: 7 вместо 0 или 1";
        // The slider ends at 15, so 16 is the first position past it. The check refuses it,
        // whereas serviceSettingsFrom() brings such a position back to the end of the range.
        QTest::newRow("tone off the slider")
            << Change([](SettingsRecord &r) { r.AlarmTonePos[1] = 16; })
            << "тон тревоги канала 1: 16 вместо 0..15";
        // Five channels, 0 for no channel and -1 for nothing chosen make up the range, so 6 is the
        // first position past it.
        QTest::newRow("list position 6")
            << Change([](SettingsRecord &r) { r.OutputChannel[7] = 6; })
            << "канал списка 7 выходов: 6 вместо -1..5";
        QTest::newRow("offset past a code")
            << Change([](SettingsRecord &r) { r.OffsetStep[1] = -5000; })
            << "смещение канала 1: -5000";
        // A letter's code has to fit a byte, at most 255.
        QTest::newRow("unit letter past a byte")
            << Change([](SettingsRecord &r) { r.UnitChar[2][1] = 300; })
            << "единицы канала 2: код буквы 300";
        QTest::newRow("recording switch 2")
            << Change([](SettingsRecord &r) { r.DetailRecording = 2; })
            << "переключатель детализации: 2 вместо 0 или 1";
    }
    void recordFaults()
    {
        using Change = std::function<void(SettingsRecord &)>;
        QFETCH(Change, change);
        QFETCH(QString, fault);
        // Built anew for each row, so one row's change can't carry over into the next.
        SettingsRecord r;
        r.FullScale = 10;
        // The record's lists count from 1: the first value here belongs to list 1 and the seventh
        // to list 7.
        r.OutputChannel = {1, -1, -1, -1, -1, -1, -1};
        r.AlarmMax = {10, 10, 10, 10, 10};
        change(r);
        // A null and an empty QString compare equal, so either one counts as no fault.
        QCOMPARE(settingsRecordFault(r), fault);
    }

    // Whatever the desktop program saves, the service takes: its defaults,
    // and fields at their ends or left empty.
    void takesWhatTheDesktopSaves()
    {
        TestProgram desktop;
        AlarmsWindow &alarms = *desktop.program().windows.alarmsWindow;
        // The edits pick out edge cases: a limit left empty, one far below any usual reading, and
        // a tone at the slider's last position.
        alarms.maxEdit(1)->clear();
        alarms.minEdit(2)->setText(QStringLiteral("-1e12"));
        alarms.alarmSoundBox(3)->setChecked(true);
        alarms.toneSlider(3)->setValue(alarms.toneSlider(3)->maximum());
        // Saving has to come before the reading below, which takes what was written here; no
        // record is passed between the two.
        saveSettingsOf(desktop.program().settingsSections);
        const SettingsFileReading reading = readServiceSettingsFile();
        // On failure the reader's own description of the problem is printed with the test.
        QVERIFY2(reading.record, qPrintable(reading.problem));
    }

    void withoutAFileTheWindowsDefaults()
    {
        // std::nullopt stands for having no settings file.
        const ServiceSettings s = serviceSettingsFrom(std::nullopt);
        QCOMPARE(s.readout.numbers.pollInterval.value(), std::optional<int>(10));
        QCOMPARE(s.readout.numbers.fullScale.value(), std::optional<int>(10));
        QVERIFY(!s.readout.recording);
        // Channels and outputs count from 1. Output 6 is checked after the loop because it has
        // fields of its own: two lists and its own threshold.
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(s.outputs.rules[k].selector, Selector::NoneChosen);
            QCOMPARE(s.outputs.rules[k].on, 10.0);
            QCOMPARE(s.outputs.rules[k].off, 0.0);
            QCOMPARE(s.alarms[k].min, 0.0);
            QCOMPARE(s.alarms[k].max, 10.0);
            QCOMPARE(alarmToneHz(s.alarms[k].tonePosition), AlarmToneStartHz);
        }
        QCOMPARE(s.outputs.first6, Selector::NoneChosen);
        QCOMPARE(s.outputs.on6, 10.0);
    }

    void fromARecordAsTheWindowsReadIt()
    {
        // The numbers differ from the defaults and from one another, so a field left unread or
        // swapped with its neighbour shows up.
        SettingsRecord r;
        r.PollSpeed = 250;
        r.FullScale = 5;
        r.DetailRecording = 1;
        r.OffsetStep[2] = -7;
        // Lists 1 to 5 belong to outputs 1 to 5, and lists 6 and 7 are the two of output 6.
        // Positions 6 and 99 have no entry and come out as nothing chosen; 3, 5 and 1 stay as they
        // are.
        r.OutputChannel = {3, 0, -1, 6, 5, 1, 99};
        r.TriggerVolts[1] = 2.5;
        r.ReleaseVolts[1] = 1.25;
        r.AlarmMin[1] = -0.5;
        r.AlarmMax[1] = 4.75;
        r.AlarmEnabled[1] = 1;
        // A position is first brought into 0..15 and then gives 100 + 100 * position Hz: 3 gives
        // 400, 20 becomes 15 and gives 1600, -4 becomes 0 and gives 100.
        r.AlarmTonePos = {3, 20, -4, 0, 15};
        const ServiceSettings s = serviceSettingsFrom(r);
        QCOMPARE(s.readout.numbers.pollInterval.value(), std::optional<int>(250));
        QCOMPARE(s.readout.numbers.fullScale.value(), std::optional<int>(5));
        QVERIFY(s.readout.recording);
        QCOMPARE(s.offsetSteps[2], -7);
        // A list keeps a position it has an entry for, and nothing else.
        QCOMPARE(s.outputs.rules[1].selector, 3);
        // Position 0 is an entry of its own, no channel, and must stay distinct from -1, where
        // nothing has been chosen.
        QCOMPARE(s.outputs.rules[2].selector, Selector::NoChannel);
        QCOMPARE(s.outputs.rules[3].selector, Selector::NoneChosen);
        QCOMPARE(s.outputs.rules[4].selector, Selector::NoneChosen);
        QCOMPARE(s.outputs.rules[5].selector, 5);
        QCOMPARE(s.outputs.first6, 1);
        QCOMPARE(s.outputs.second6, Selector::NoneChosen);
        QCOMPARE(s.outputs.rules[1].on, 2.5);
        QCOMPARE(s.outputs.rules[1].off, 1.25);
        QCOMPARE(s.alarms[1].min, -0.5);
        QCOMPARE(s.alarms[1].max, 4.75);
        QVERIFY(s.alarms[1].enabled);
        // Tone positions as the slider takes them: 0..15, 100 Hz apart.
        QCOMPARE(alarmToneHz(s.alarms[1].tonePosition), 400);
        QCOMPARE(alarmToneHz(s.alarms[2].tonePosition), 1600);
        QCOMPARE(alarmToneHz(s.alarms[3].tonePosition), 100);
    }

    void tickPace_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<bool>("emulating");
        QTest::addColumn<int>("paced");
        // Real polling is held to at least 100, so a set 10 is raised, while 250 is already slower
        // and passes unchanged.
        QTest::newRow("polling, faster than the floor") << "10" << false << 100;
        QTest::newRow("polling, slower") << "250" << false << 250;
        // Text that is no number falls back to 1000, not to the floor of 100.
        QTest::newRow("polling, not a number") << "x" << false << 1000;
        // The floor applies to polling alone: the same 10 stays 10 when emulating.
        QTest::newRow("emulating keeps the set pace") << "10" << true << 10;
    }
    void tickPace()
    {
        QFETCH(QString, interval);
        QFETCH(bool, emulating);
        QFETCH(int, paced);
        ReadoutSettings readout;
        // The interval is read from text, as typed, so that the row without a number can be tried
        // too.
        readout.numbers.pollInterval = TypedNumber<int>::read(interval);
        const ServiceControls controls(readout, emulating);
        QCOMPARE(controls.readout().pollInterval.value(), std::optional<int>(paced));
    }
};

ORTAVIX_TEST(ServiceSettingsTest)
#include "service_settings_test.moc"
