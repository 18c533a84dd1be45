/*
 * Checks the alarm settings of five channels in a whole TestProgram: limit texts, sound boxes,
 * pitch sliders and the tones they play. A slider move sets the channel's pitch and, while that
 * channel's box is ticked, sounds it on t.tone, whose recorded calls the cases compare. Settings
 * travel in a SettingsRecord, which applySettings writes into the widgets and gatherSettings fills
 * from them. The accessors count channels from 1, but channelCaptionLabels counts from 0.
 */
#include "chart/colours_window.h"
#include "settings/settings_record.h"
#include "supervision_fixture.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using Calls = QVector<RecordingTone::Call>;

namespace {
// The pointer to member lets one loop serve both minEdit and maxEdit. Element 0 of the result is
// channel 1's text.
QStringList texts(AlarmsWindow &f, QLineEdit *(AlarmsWindow::*edit)(int) const)
{
    QStringList out;
    for (int k = 1; k <= 5; ++k)
        out.append((f.*edit)(k)->text());
    return out;
}

// Slider positions, not pitches: position p goes with (p + 1) * 100 Hz, so 0 is 100 Hz and 15 is
// 1600 Hz.
QList<int> positions(AlarmsWindow &f)
{
    QList<int> out;
    for (int k = 1; k <= 5; ++k)
        out.append(f.toneSlider(k)->value());
    return out;
}
} // namespace

// QTest runs each private slot as a case; one ending in _data fills the table for the slot named
// without that ending, which then runs once per row.
class AlarmsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        QCOMPARE(f.windowTitle(), QString("Настройка сигнализации"));
        QCOMPARE(texts(f, &AlarmsWindow::minEdit), QStringList(5, "0"));
        QCOMPARE(texts(f, &AlarmsWindow::maxEdit), QStringList(5, "10"));
        QCOMPARE(positions(f), QList<int>(5, 0));
        for (int k = 1; k <= 5; ++k) {
            QVERIFY(!f.alarmSoundBox(k)->isChecked());
            QCOMPARE(f.toneSlider(k)->minimum(), 0);
            QCOMPARE(f.toneSlider(k)->maximum(), 15);
            QCOMPARE(alarmsWindow(t).toneHz(k), 100);
            // Zero-based container, so channel 1's caption is element 0, whereas ChannelColor
            // below is indexed by the channel number itself.
            QLabel *caption = f.channelCaptionLabels[std::size_t(k - 1)];
            QCOMPARE(caption->text(), QString("Канал %1-й").arg(k));
            QVERIFY(caption->font().bold());
            QCOMPARE(caption->palette().color(QPalette::WindowText),
                     toQColor(t.state().ChannelColor[k]));
        }
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        // Minimum fields are Edit1 to Edit5 and maximum fields Edit6 to Edit10, so channel 2's
        // maximum is 2 + 5 = Edit7.
        QCOMPARE(f.maxEdit(2)->objectName(), QString("Edit7"));
        QCOMPARE(f.maxEdit(2), f.findChild<QLineEdit *>("Edit7"));
        // Building the program and its window must not sound anything.
        QVERIFY(t.tone->calls.isEmpty());
    }

    void maxTakesTheFullScaleTextAtCreation()
    {
        TestProgram t;
        // The program's own window exists by now and has already taken its text. Only the one
        // built below sees 12, so the two comparisons show that the full scale is read once, at
        // construction, and not followed later.
        t.mainWindow().fullScaleEdit->setText("12");
        Program &p = t.program();
        AlarmsWindow later(p.state, p.platform, t.mainWindow(), std::nullopt);
        QCOMPARE(texts(later, &AlarmsWindow::maxEdit), QStringList(5, "12"));
        QCOMPARE(texts(alarmsWindow(t), &AlarmsWindow::maxEdit), QStringList(5, "10"));
    }

    void movedTrackBar_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("hz");
        QTest::addColumn<Calls>("tones");
        // clang-format off
        QTest::newRow("to 7, alarm on") << true << 7 << 800 << Calls{{800, 50}};
        // The pitch follows the slider even with the alarm off; only the sound is withheld.
        QTest::newRow("to 7, alarm off") << false << 7 << 800 << Calls{};
        QTest::newRow("to 15, alarm on") << true << 15 << 1600 << Calls{{1600, 50}};
        // QSlider bounds 40 to its maximum of 15 before it reports the change, so one tone of 1600
        // Hz is heard and none for 40.
        QTest::newRow("past the end stops at 15") << true << 40 << 1600 << Calls{{1600, 50}};
        // QSlider reports no change when the new value equals the old one. This row also shows
        // that ticking the box is silent by itself.
        QTest::newRow("unchanged 0 plays nothing") << true << 0 << 100 << Calls{};
        // clang-format on
    }
    void movedTrackBar()
    {
        QFETCH(bool, enabled);
        QFETCH(int, position);
        QFETCH(int, hz);
        QFETCH(Calls, tones);
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        // The box has to be ticked before the slider moves, because the tone is decided at the
        // moment of the move.
        f.alarmSoundBox(3)->setChecked(enabled);
        f.toneSlider(3)->setValue(position);
        QCOMPARE(alarmsWindow(t).toneHz(3), hz);
        QCOMPARE(t.tone->calls, tones);
        for (int k : {1, 2, 4, 5})
            QCOMPARE(alarmsWindow(t).toneHz(k), 100);
    }

    void userMovesPlayEachStep()
    {
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        f.show();
        QTest::mouseClick(f.alarmSoundBox(2), Qt::LeftButton);
        QVERIFY(f.alarmSoundBox(2)->isChecked());
        f.toneSlider(2)->setFocus();
        QTest::keyClick(f.toneSlider(2), Qt::Key_Right);
        QTest::keyClick(f.toneSlider(2), Qt::Key_Right);
        QTest::keyClick(f.toneSlider(2), Qt::Key_Left);
        // From 0 the keys go to 1, 2 and back to 1, which gives 200, 300 and 200 Hz. The extra
        // parentheses keep the macro from splitting its arguments at the commas inside the braces.
        QCOMPARE(t.tone->calls, (Calls{{200, 50}, {300, 50}, {200, 50}}));
        QCOMPARE(alarmsWindow(t).toneHz(2), 200);
    }

    void loadAppliesTheFieldsInOrder()
    {
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        QStringList order;
        // textChanged fires only when the text really differs. The record below must therefore
        // avoid the start texts 0 and 10, or a field would be missing from the order.
        for (QLineEdit *e : f.findChildren<QLineEdit *>())
            connect(e, &QLineEdit::textChanged, this,
                    [&order, e] { order.append(e->objectName()); });
        SettingsRecord r;
        r.AlarmMin = {{0.5, 1, -1.5, 2, 1e-5}};
        r.AlarmMax = {{2.5, 11, 12.25, 3, 100}};
        r.AlarmEnabled = {{1, 0, 2, 1, 1}};
        r.AlarmTonePos = {{20, 7, 7, 0, -3}};
        f.applySettings(r);

        // Filled channel by channel, minimum before maximum: Edit1 and Edit6 are channel 1.
        QCOMPARE(order, QStringList({"Edit1", "Edit6", "Edit2", "Edit7", "Edit3", "Edit8", "Edit4",
                                     "Edit9", "Edit5", "Edit10"}));
        QCOMPARE(texts(f, &AlarmsWindow::minEdit), QStringList({"0,5", "1", "-1,5", "2", "1E-5"}));
        QCOMPARE(texts(f, &AlarmsWindow::maxEdit), QStringList({"2,5", "11", "12,25", "3", "100"}));
        const bool checked[] = {true, false, false, true, true};
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(f.alarmSoundBox(k)->isChecked(), checked[k - 1]);
        // The stored 20 stops at 15 and -3 at 0; the pitches below follow from the bounded
        // positions, such as (15 + 1) * 100 = 1600.
        QCOMPARE(positions(f), QList<int>({15, 7, 7, 0, 0}));
        QList<int> tones;
        for (int k = 1; k <= 5; ++k)
            tones << f.toneHz(k);
        QCOMPARE(tones, QList<int>({1600, 800, 800, 100, 100}));
        // The enables come first: channel 1 plays its stored pitch; 2 and 3
        // (stored 2 is not 1) are off; 4 and 5 keep position 0, so no change.
        QCOMPARE(t.tone->calls, (Calls{{1600, 50}}));
    }

    void storedPositionIsKeptWithinTheBar_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("hz");
        // clang-format off
        QTest::newRow("20") << 20 << 15 << 1600;
        QTest::newRow("16") << 16 << 15 << 1600;
        // At the 32-bit limits, working out the pitch before bounding the position would overflow.
        QTest::newRow("largest") << std::numeric_limits<int32_t>::max() << 15 << 1600;
        QTest::newRow("-1") << -1 << 0 << 100;
        QTest::newRow("smallest") << std::numeric_limits<int32_t>::min() << 0 << 100;
        QTest::newRow("9") << 9 << 9 << 1000;
        // clang-format on
    }
    void storedPositionIsKeptWithinTheBar()
    {
        QFETCH(int, stored);
        QFETCH(int, position);
        QFETCH(int, hz);
        TestProgram t;
        SettingsRecord r;
        r.AlarmTonePos[5] = stored;
        alarmsWindow(t).applySettings(r);
        QCOMPARE(alarmsWindow(t).toneSlider(5)->value(), position);
        QCOMPARE(alarmsWindow(t).toneHz(5), hz);
    }

    void gatherUsesTheFallbacks_data()
    {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<double>("storedMin");
        QTest::addColumn<double>("storedMax");
        // clang-format off
        QTest::newRow("numbers") << "1,5" << "7" << 1.5 << 7.0;
        // The whole text has to be a number: the digit in "x1" does not save it. A bad minimum
        // becomes 0 and a bad maximum 10.
        QTest::newRow("not numbers") << "abc" << "x1" << 0.0 << 10.0;
        QTest::newRow("empty") << "" << "" << 0.0 << 10.0;
        QTest::newRow("signs and exponents") << "-2" << "1E3" << -2.0 << 1000.0;
        // clang-format on
    }
    void gatherUsesTheFallbacks()
    {
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(double, storedMin);
        QFETCH(double, storedMax);
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        f.minEdit(4)->setText(min);
        f.maxEdit(4)->setText(max);
        f.alarmSoundBox(4)->setChecked(true);
        f.toneSlider(4)->setValue(11);
        SettingsRecord r;
        f.gatherSettings(r);
        QCOMPARE(r.AlarmMin[4], storedMin);
        QCOMPARE(r.AlarmMax[4], storedMax);
        // items is the plain zero-based array, so channel 4 is its fourth element. The slider's
        // position 11 is stored, not its 1200 Hz.
        QCOMPARE(r.AlarmEnabled.items, (std::array<int32_t, 5>{0, 0, 0, 1, 0}));
        QCOMPARE(r.AlarmTonePos.items, (std::array<int32_t, 5>{0, 0, 0, 11, 0}));
        QCOMPARE(r.AlarmMin[1], 0.0);
        QCOMPARE(r.AlarmMax[1], 10.0);
    }

    void savedFieldsComeBackAfterARestart()
    {
        QByteArray saved;
        {
            // This program is gone before the next one is built, so the encoded bytes are all that
            // passes between them.
            TestProgram t;
            AlarmsWindow &f = alarmsWindow(t);
            f.minEdit(2)->setText("0,125");
            f.maxEdit(2)->setText("9,75");
            f.alarmSoundBox(2)->setChecked(true);
            f.toneSlider(2)->setValue(13);
            SettingsRecord r;
            f.gatherSettings(r);
            saved = r.encode();
        }
        TestProgram t;
        alarmsWindow(t).applySettings(SettingsRecord::decode(saved));
        AlarmsWindow &f = alarmsWindow(t);
        QCOMPARE(f.minEdit(2)->text(), QString("0,125"));
        QCOMPARE(f.maxEdit(2)->text(), QString("9,75"));
        QVERIFY(f.alarmSoundBox(2)->isChecked());
        QCOMPARE(f.toneSlider(2)->value(), 13);
        QCOMPARE(alarmsWindow(t).toneHz(2), 1400);
        // Loading ticks the box before it moves the slider, so the move from 0 to 13 sounds once,
        // at (13 + 1) * 100 Hz.
        QCOMPARE(t.tone->calls, (Calls{{1400, 50}}));
    }

    void chosenColoursReachTheAlarmAndOutputWindows()
    {
        TestProgram t;
        ColoursWindow &colours = *t.program().windows.coloursWindow;
        // One answer per click, in click order. takeFirst needs a non-empty list, so the picker
        // may be asked no more than twice.
        QList<QColor> answers = {QColor(12, 34, 56), QColor(Qt::white)};
        colours.setColourPicker([&answers](const QColor &, QWidget *) -> std::optional<QColor> {
            return answers.takeFirst();
        });
        QTest::mouseClick(colours.channelColourButtons[3], Qt::LeftButton);
        QTest::mouseClick(colours.backColourButton, Qt::LeftButton);
        AlarmsWindow &f = alarmsWindow(t);
        // Buttons and captions share the zero-based index, so element 3 is channel 4. Its
        // neighbour, channel 3, must keep its own colour.
        QCOMPARE(f.channelCaptionLabels[3]->palette().color(QPalette::WindowText),
                 QColor(12, 34, 56));
        QCOMPARE(f.channelCaptionLabels[2]->palette().color(QPalette::WindowText),
                 toQColor(t.state().ChannelColor[3]));
        QCOMPARE(f.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(outputsWindow(t).palette().color(QPalette::Window), QColor(Qt::white));
    }

    void commandShowsAndOkHides()
    {
        TestProgram t;
        AlarmsWindow &f = alarmsWindow(t);
        QTest::mouseClick(t.mainWindow().alarmsButton, Qt::LeftButton); // Сигнализация
        QVERIFY(f.isVisible());
        f.minEdit(1)->setText("3");
        QTest::mouseClick(f.closeButton, Qt::LeftButton); // ОК
        QVERIFY(f.isHidden());
        QCOMPARE(f.minEdit(1)->text(), QString("3")); // kept, in force while hidden
        // The action is the second way in and brings back the same window object that the button
        // showed.
        t.mainWindow().alarmsAction->trigger();
        QVERIFY(f.isVisible());
    }
};

ORTAVIX_TEST(AlarmsWindowTest)
#include "alarms_window_test.moc"
