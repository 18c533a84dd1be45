#include "app/main_window.h"
#include "chart/chart_image.h"
#include "daylog/detail_log.h"
#include "device/port_window.h"
#include "indicators/indicator_window.h"
#include "platform/frame_clock.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/bevel_panel.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Until the frame clock has run the work due by now plus a frame.
void waitOneFrame()
{
    FrameClock &clock = FrameClock::instance();
    QObject marker;
    bool ran = false;
    clock.request(&marker, clock.nowMs() + FrameClock::frameMs(), [&ran] { ran = true; });
    QTRY_VERIFY(ran);
}
} // namespace

class LiveDisplayTest : public QObject
{
    Q_OBJECT
private slots:
    // "Эмуляция" runs the tick on its own timer: voltages, chart, readings
    // and indicators all follow the sine waves.
    void emulationDrivesTheWholeDisplay()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QTest::mouseClick(f.emulationButton, Qt::LeftButton);
        QVERIFY(t.engine().emulationTimer()->isActive());
        QVERIFY(!t.engine().acquisitionTimer()->isActive());
        QCOMPARE(t.portWindow().linkStatusEdit->text(), QString("Эмуляция"));
        QTRY_VERIFY(t.engine().emulation().phase() >= 5.0);
        QCOMPARE(t.engine().emulationTimer()->interval(), 10);
        QVERIFY(f.voltageEdit(1)->text() != "000");
        IndicatorWindow &indicator = *t.program().indicator(1);
        QVERIFY(indicator.reading().endsWith(" В"));
        QVERIFY(indicator.reading() != "00,00");
        // A hidden indicator lays no text out; shown, it has the newest one
        // at once and follows the readings from then on.
        QCOMPARE(indicator.readingLabel->text(), QString("00,00"));
        indicator.show();
        QCOMPARE(indicator.readingLabel->text(), indicator.reading());
        const QString shown = indicator.reading();
        QTRY_VERIFY(indicator.readingLabel->text() != shown);
        indicator.hide();
        // Traces reach the chart: some pixel of the panel is a channel colour.
        const QImage shot = f.chartImage->canvas().copy(QRect(QPoint(0, 0), f.chartPanel->size()));
        bool traced = false;
        for (int y = 0; y < shot.height() && !traced; ++y)
            for (int x = 0; x < 40 && !traced; ++x)
                traced = shot.pixelColor(x, y) == QColor(Qt::cyan);
        QVERIFY(traced);

        // A wide step soon makes the chart scroll; what the window shows of
        // it then equals the picture the chart holds.
        f.stepPixelsEdit->setText("40");
        int ticks = 0;
        connect(t.engine().emulationTimer(), &QTimer::timeout, this, [&ticks] { ++ticks; });
        QTRY_VERIFY(ticks >= f.chartPanel->width() / 40 + 20);

        // Off again: the tick stops and polling does not resume by itself.
        QTest::mouseClick(f.emulationButton, Qt::LeftButton);
        QVERIFY(!t.engine().emulationTimer()->isActive());
        QVERIFY(!t.engine().acquisitionTimer()->isActive());

        const QRect chartArea(f.chartImage->mapTo(&f, QPoint(0, 0)), f.chartPanel->size());
        const QImage expected = f.chartImage->canvas().copy(QRect(QPoint(0, 0), chartArea.size()));
        const auto onScreen = [&] {
            return f.screen()->grabWindow(f.winId()).toImage().copy(chartArea).convertToFormat(
                QImage::Format_RGB32);
        };
        QTRY_VERIFY(onScreen() == expected);
    }

    void intervalAndStepComeFromTheEditBoxes_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("ms");
        // clang-format off
        QTest::newRow("typed") << "25" << 25;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-5" << 1;
        QTest::newRow("not a number") << "abc" << 1000;
        // clang-format on
    }
    void intervalAndStepComeFromTheEditBoxes()
    {
        QFETCH(QString, interval);
        QFETCH(int, ms);
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.pollIntervalEdit->setText(interval);
        f.acquisitionButton->click();
        QCOMPARE(t.engine().acquisitionTimer()->interval(), ms);
        QCOMPARE(t.engine().emulationTimer()->interval(), ms);
    }

    // The tick hands its voltage over at once; a shown box shows it soon
    // after, a hidden one when it is shown, each from its first character,
    // and a tick that leaves a voltage as it was does not disturb a user
    // copying it. A voltage typed is the newest, shown as typed.
    void voltagesHandedOverAndShown()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        const QString before = f.voltageEdit(1)->text();
        t.live().codes[1] = 513;
        f.acquisitionButton->click();
        QCOMPARE(t.live().volts[1].value(), std::optional<double>(5.009765625));
        QCOMPARE(t.live().readings[1], 5.009765625); // read back in the same tick
        waitOneFrame();
        QCOMPARE(f.voltageEdit(1)->text(), before);
        f.show();
        QCOMPARE(f.voltageEdit(1)->text(), QString("5,009765625"));
        QCOMPARE(f.voltageEdit(1)->cursorPosition(), 0); // from the whole volts on
        QVERIFY(QTest::qWaitForWindowActive(&f));        // focus settles before the selection
        f.voltageEdit(1)->setFocus();                    // a user selecting the text
        f.voltageEdit(1)->selectAll();
        f.acquisitionButton->click();
        waitOneFrame();
        QVERIFY(f.voltageEdit(1)->hasSelectedText());
        t.live().codes[1] = 512;
        f.acquisitionButton->click();
        QCOMPARE(t.live().volts[1].value(), std::optional<double>(5.0));
        QTRY_COMPARE(f.voltageEdit(1)->text(), QString("5"));
        QCOMPARE(f.voltageEdit(1)->cursorPosition(), 0);

        // Typed or set directly, the text is the newest voltage too, read
        // once as it enters, and stays as typed.
        f.voltageEdit(1)->setText("7,50");
        QCOMPARE(t.live().volts[1].value(), std::optional<double>(7.5));
        waitOneFrame();
        QCOMPARE(f.voltageEdit(1)->text(), QString("7,50"));
        f.voltageEdit(1)->setText("abc");
        QCOMPARE(t.live().volts[1].value(), std::nullopt);
        QCOMPARE(t.live().volts[1].text(), QString("abc"));
    }

    void redrawPanelLooksPressed()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QTest::mousePress(f.redrawPanel, Qt::LeftButton);
        QVERIFY(f.redrawPanel->isLowered());
        QTest::mouseRelease(f.redrawPanel, Qt::LeftButton);
        QVERIFY(!f.redrawPanel->isLowered());
        QCOMPARE(f.chartImage->chart().cursor.GridHeight,
                 f.chartPanel->height()); // the click redrew
    }

    // The supervision timer runs from start-up: the status panels show the outputs.
    void supervisionRunsOnItsOwnTimer()
    {
        TestProgram t;
        QTRY_COMPARE_WITH_TIMEOUT(t.mainWindow().statusPanels[2]->text(), QString("1 откл."), 2000);
        QCOMPARE(t.mainWindow().statusPanels[7]->text(), QString("6 откл."));
    }

    // Switching emulation off after a run with recording off leaves two separators.
    void emulationOffClosesTheRecordingRun()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        t.engine().supervisionTimer()->stop();
        f.recordingSwitch->setLowered(true); // recording on: the supervision tick writes lines
        f.supervisionButton->click();
        const QString path = t.engine().detailLog().todaysPath();
        QVERIFY(QFile::exists(path));
        f.recordingSwitch->setLowered(false);
        QTest::mouseClick(f.emulationButton, Qt::LeftButton);
        f.acquisitionButton->click();
        f.supervisionButton->click(); // the first running tick with recording off closes the run
        QTest::mouseClick(f.emulationButton, Qt::LeftButton);
        t.engine().detailLog().waitForWriter(); // emulation off hands the file over
        const QByteArray text = [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        const QList<QByteArray> lines = text.split('\n');
        QVERIFY(lines.size() > 9);
        QCOMPARE(lines[6].trimmed(),
                 lines[7].trimmed()); // two separator lines, one under the other
        QVERIFY(lines[8].startsWith("12:34:56"));
    }
};

ORTAVIX_TEST(LiveDisplayTest)
#include "live_display_test.moc"
