/*
 * Checks the readings window, where each of five channels has two calibration points and a unit.
 * Applying takes the voltage texts from the main window, runs them through each channel's line,
 * and stores the results in the live readings. A channel whose two voltages are equal is skipped
 * and keeps its last reading. The tests therefore set up both windows first, apply, and then look
 * at the live values and the error tally.
 */
#include "app/main_window.h"
#include "settings/readings_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class ReadingsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        ReadingsWindow &f = t.readingsWindow();
        QCOMPARE(f.windowTitle(), QString("Показания"));
        QVERIFY(f.isHidden());
        QCOMPARE(f.size(), QSize(491, 203));
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QCOMPARE(f.headingLabel->text(),
                 QString("Настройка показаний и единиц измерений индикаторов"));
        QCOMPARE(f.headingLabel->pos(), QPoint(32, 8));
        // The title labels' numbers follow no even step, so they are listed instead of computed.
        const char *titleNames[] = {"Label10", "Label11", "Label15", "Label19", "Label23"};
        for (int k = 1; k <= 5; ++k) {
            // Channels are 88 pixels apart: channel 3 starts at x = 227.
            const int x = 51 + 88 * (k - 1);
            QCOMPARE(f.channelTitle(k), f.findChild<QLabel *>(titleNames[k - 1]));
            QCOMPARE(f.channelTitle(k)->text(), QString("%1-й канал").arg(k));
            QCOMPARE(f.channelTitle(k)->pos(), QPoint(x + 2, 32));
            QCOMPARE(f.channelTitle(k)->palette().color(QPalette::WindowText),
                     toQColor(t.state().ChannelColor[k]));
            QCOMPARE(f.upperVoltsEdit(k)->geometry(), QRect(x, 64, 33, 21));
            QCOMPARE(f.lowerVoltsEdit(k)->geometry(), QRect(x, 88, 33, 21));
            QCOMPARE(f.upperValueEdit(k)->geometry(), QRect(x + 40, 64, 33, 21));
            QCOMPARE(f.lowerValueEdit(k)->geometry(), QRect(x + 40, 88, 33, 21));
            QCOMPARE(f.unitEdit(k)->geometry(), QRect(x + 40, 112, 33, 21));
            // Each channel owns five consecutive edit numbers, the upper voltage first and the
            // unit last: channel 2 has Edit6 to Edit10.
            QCOMPARE(f.upperVoltsEdit(k)->objectName(), QString("Edit%1").arg(5 * k - 4));
            QCOMPARE(f.unitEdit(k)->objectName(), QString("Edit%1").arg(5 * k));
            // First run: the line is the identity.
            QCOMPARE(f.upperVoltsEdit(k)->text(), QString("10"));
            QCOMPARE(f.upperValueEdit(k)->text(), QString("10"));
            QCOMPARE(f.lowerVoltsEdit(k)->text(), QString("0"));
            QCOMPARE(f.lowerValueEdit(k)->text(), QString("0"));
            QCOMPARE(f.unitEdit(k)->text(), QString("В"));
            // The readings start at 1.0 and not at a value worked out from the boxes, because
            // nothing has been applied yet.
            QCOMPARE(t.live().readings[k], 1.0);
        }
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(f.closeButton->text(), QString("ОК"));
        QCOMPARE(f.closeButton->geometry(), QRect(208, 144, 75, 25));
        // A child of a hidden window is never visible, so the check on the apply button means
        // something only once the window is shown.
        f.show();
        QVERIFY(!f.applyButton->isVisible());
        QCOMPARE(f.applyButton->text(), QString("Применить"));
    }

    // The apply step reads the main window's voltage texts, as the tick leaves them.
    void applyStep()
    {
        TestProgram t;
        ReadingsWindow &f = t.readingsWindow();
        MainWindow &main = t.mainWindow();
        // Decimal commas, as the texts are parsed in the regional format.
        const QString volts[] = {"5", "3", "2,5", "7", "0,5"};
        for (int k = 1; k <= 5; ++k)
            main.voltageEdit(k)->setText(volts[k - 1]);
        // 2: points (1 V, 0) and (5 V, 100); 3: falling; 4: both voltages 0;
        // 5: a value box that is not a number counts as 0.
        f.upperVoltsEdit(2)->setText("5");
        f.lowerVoltsEdit(2)->setText("1");
        f.upperValueEdit(2)->setText("100");
        f.lowerValueEdit(2)->setText("0");
        f.upperVoltsEdit(3)->setText("10");
        f.lowerVoltsEdit(3)->setText("0");
        f.upperValueEdit(3)->setText("0");
        f.lowerValueEdit(3)->setText("100");
        // Equal voltages define no line, so the 7 V of channel 4 must not reach its reading.
        f.upperVoltsEdit(4)->setText("0");
        f.lowerVoltsEdit(4)->setText("0");
        // The voltages of channel 5 stay at the starting 10 and 0, so its points are (10 V, 0) and
        // (0 V, 4).
        f.upperValueEdit(5)->setText("abc");
        f.lowerValueEdit(5)->setText("4");
        f.applyButton->click(); // hidden, as the tick finds it
        // Channel 1 still has its starting identity line, so 5 V reads as 5.
        QCOMPARE(t.live().readings[1], 5.0);
        QCOMPARE(t.live().readings[2], 50.0);
        QCOMPARE(t.live().readings[3], 75.0);
        QCOMPARE(t.live().readings[4], 1.0); // never computed: as at start
        // 4 - 0.4 * 0.5 = 3.8. QCOMPARE allows a tiny relative difference between doubles, so
        // rounding in the slope does no harm.
        QCOMPARE(t.live().readings[5], 3.8); // slope -0.4 through (0 V, 4)

        // Equal voltages keep the last reading, not the start value.
        f.upperVoltsEdit(1)->setText("0");
        // A voltage other than the earlier 5 is needed: if the line were still applied, the
        // reading would change and the comparison below would fail.
        main.voltageEdit(1)->setText("9");
        f.updateReadings();
        QCOMPARE(t.live().readings[1], 5.0);
        // Neither the "abc" in a value box nor the equal voltages count as errors; both are
        // ordinary input for this step.
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }
};

ORTAVIX_TEST(ReadingsWindowTest)
#include "readings_window_test.moc"
