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
        QCOMPARE(f.headingLabel->text(), QString("Настройка показаний и единиц измерений индикаторов"));
        QCOMPARE(f.headingLabel->pos(), QPoint(32, 8));
        const QLabel *titles[] = {f.Label10, f.Label11, f.Label15, f.Label19, f.Label23};
        for (int k = 1; k <= 5; ++k) {
            const int x = 51 + 88 * (k - 1);
            QCOMPARE(f.channelTitle(k), titles[k - 1]);
            QCOMPARE(f.channelTitle(k)->text(), QString("%1-й канал").arg(k));
            QCOMPARE(f.channelTitle(k)->pos(), QPoint(x + 2, 32));
            QCOMPARE(f.channelTitle(k)->palette().color(QPalette::WindowText),
                     toQColor(t.state().ChannelColor[k]));
            QCOMPARE(f.upperVoltsEdit(k)->geometry(), QRect(x, 64, 33, 21));
            QCOMPARE(f.lowerVoltsEdit(k)->geometry(), QRect(x, 88, 33, 21));
            QCOMPARE(f.upperValueEdit(k)->geometry(), QRect(x + 40, 64, 33, 21));
            QCOMPARE(f.lowerValueEdit(k)->geometry(), QRect(x + 40, 88, 33, 21));
            QCOMPARE(f.unitEdit(k)->geometry(), QRect(x + 40, 112, 33, 21));
            QCOMPARE(f.upperVoltsEdit(k)->objectName(), QString("Edit%1").arg(5 * k - 4));
            QCOMPARE(f.unitEdit(k)->objectName(), QString("Edit%1").arg(5 * k));
            // First run: the line is the identity.
            QCOMPARE(f.upperVoltsEdit(k)->text(), QString("10"));
            QCOMPARE(f.upperValueEdit(k)->text(), QString("10"));
            QCOMPARE(f.lowerVoltsEdit(k)->text(), QString("0"));
            QCOMPARE(f.lowerValueEdit(k)->text(), QString("0"));
            QCOMPARE(f.unitEdit(k)->text(), QString("В"));
            QCOMPARE(t.state().Reading[k], 1.0);
        }
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(f.closeButton->text(), QString("ОК"));
        QCOMPARE(f.closeButton->geometry(), QRect(208, 144, 75, 25));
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
        const QString volts[] = {"5", "3", "2,5", "7", "0,5"};
        for (int k = 1; k <= 5; ++k)
            main.voltageEdit(k)->setText(volts[k - 1]);
        // 2: points (1 V, 0) and (5 V, 100); 3: falling; 4: both voltages 0;
        // 5: a value box that is not a number counts as 0.
        f.Edit6->setText("5");
        f.Edit7->setText("1");
        f.Edit8->setText("100");
        f.Edit9->setText("0");
        f.Edit11->setText("10");
        f.Edit12->setText("0");
        f.Edit13->setText("0");
        f.Edit14->setText("100");
        f.Edit16->setText("0");
        f.Edit17->setText("0");
        f.Edit23->setText("abc");
        f.Edit24->setText("4");
        f.applyButton->click(); // hidden, as the tick finds it
        QCOMPARE(t.state().Reading[1], 5.0);
        QCOMPARE(t.state().Reading[2], 50.0);
        QCOMPARE(t.state().Reading[3], 75.0);
        QCOMPARE(t.state().Reading[4], 1.0); // never computed: as at start
        QCOMPARE(t.state().Reading[5], 3.8); // slope -0.4 through (0 V, 4)

        // Equal voltages keep the last reading, not the start value.
        f.Edit1->setText("0");
        main.voltageEdit(1)->setText("9");
        f.updateReadings();
        QCOMPARE(t.state().Reading[1], 5.0);
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }
};

ORTAVIX_TEST(ReadingsWindowTest)
#include "readings_window_test.moc"
