/*
 * Checks the main window against literal values: its size on different desktops, its start state,
 * the toolbar, hints, status bar, menus and spoken names. The tests reach the controls through the
 * window's own members or by object name, and the settings and timers through TestProgram. Hints
 * are driven by enter and leave events sent straight to a control, so no real pointer has to move.
 * The last two tests close the window by its exit button and by close(), and both expect a single
 * closed signal.
 */
#include "app/main_window.h"
#include "chart/chart_image.h"
#include "core/date_words.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/bevel_panel.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// The pointer rests on a control: Qt's own enter event, as a real move makes.
void hover(QWidget *w)
{
    // The event takes the same point three times: within the control, within its window and on the
    // screen. sendEvent delivers it before returning, so a caller can check the status bar on the
    // next line.
    QEnterEvent enter(QPointF(2, 2), w->mapTo(w->window(), QPointF(2, 2)),
                      w->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(w, &enter);
}
void leave(QWidget *w)
{
    // A leave event carries no position, so a plain QEvent will do. sendEvent does not take it
    // over, and it may live on the stack.
    QEvent ev(QEvent::Leave);
    QCoreApplication::sendEvent(w, &ev);
}
} // namespace

// A test starts its own TestProgram, so a moved clock, a resized window or a changed text does not
// carry over into the next one.
class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    // The window is as wide as the desktop but not below 833, so on the 800 wide desktop it
    // reaches 33 pixels past the right edge.
    void startPlacesWindowOnDesktop_data()
    {
        QTest::addColumn<QSize>("desktop");
        QTest::addColumn<int>("width");
        // clang-format off
        QTest::newRow("800 wide: the minimum holds") << QSize(800, 600) << 833;
        QTest::newRow("1024") << QSize(1024, 768) << 1024;
        QTest::newRow("1920") << QSize(1920, 1080) << 1920;
        // Two screens count as one desktop 3840 wide, and the window spans both.
        QTest::newRow("two screens") << QSize(3840, 1080) << 3840;
        // clang-format on
    }
    void startPlacesWindowOnDesktop()
    {
        QFETCH(QSize, desktop);
        QFETCH(int, width);
        TestProgram t(desktop);
        MainWindow &f = t.mainWindow();
        QCOMPARE(f.pos(), QPoint(0, 0));
        QCOMPARE(f.width(), width);
        // Only the width follows the desktop; the height is the same on all four.
        QCOMPARE(f.height(), MainWindow::DesignHeight);
        QCOMPARE(f.minimumSize(), QSize(833, 387));
        // The chart picture covers the whole desktop, cleared to the background.
        QCOMPARE(f.chartImage->canvas().size(), desktop);
        // The bottom right pixel is the last one a clear would reach, so its colour shows that the
        // fill did not stop at the window's size.
        QCOMPARE(f.chartImage->pos(), QPoint(0, 0));
        QCOMPARE(f.chartImage->canvas().pixelColor(desktop.width() - 1, desktop.height() - 1),
                 QColor(0xC0, 0xC0, 0xC0));
    }

    void startValues()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        SharedSettings &s = t.state();
        // The channel arrays count from 1, so indexes 1 and 5 are the first and last channels, as
        // in the loop below.
        QCOMPARE(s.ChannelColor[1], 0x00FFFF00u);
        QCOMPARE(s.ChannelColor[5], 0x0000FFFFu);
        QCOMPARE(s.GridColor, 0xFF00001Au);
        QCOMPARE(s.BackColor, 0x00C0C0C0u);
        for (int k = 1; k <= 5; ++k) {
            QCOMPARE(f.voltageEdit(k)->text(), QString("000"));
            QVERIFY(f.voltageEdit(k)->font().bold());
            // The voltage is written in its channel's own colour, converted by toQColor, on the
            // same grey as BackColor.
            QCOMPARE(f.voltageEdit(k)->palette().color(QPalette::Text),
                     toQColor(s.ChannelColor[k]));
            QCOMPARE(f.voltageEdit(k)->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
            // The empty label holds five spaces, not an empty string, and the comparison is exact.
            QCOMPARE(f.extremeLabel(k)->text(), QString("     "));
        }
        QCOMPARE(f.stepPixelsEdit->text(), QString("1"));
        QCOMPARE(f.pollIntervalEdit->text(), QString("10"));
        QCOMPARE(f.gridLinesEdit->text(), QString("10"));
        QCOMPARE(f.fullScaleEdit->text(), QString("10"));
        QVERIFY(!f.recordingSwitch->isLowered());
        QVERIFY(!t.engine().acquisitionTimer()->isActive());
        QVERIFY(!t.engine().emulationTimer()->isActive());
        // Both timers stand at 50 although the interval box reads 10: the text in the box has not
        // been applied to them at start.
        QCOMPARE(t.engine().acquisitionTimer()->interval(), 50);
        QCOMPARE(t.engine().emulationTimer()->interval(), 50);
        // Of the three timers only this one runs from the start.
        QVERIFY(t.engine().supervisionTimer()->isActive());
        QCOMPARE(t.engine().supervisionTimer()->interval(), 500);
        // These buttons are never seen but still work: other tests call click() on them to run a
        // tick at once, without waiting for a timer.
        for (QPushButton *hidden :
             {f.startAdcButton, f.acquisitionButton, f.redrawButton, f.supervisionButton})
            QVERIFY(hidden->isHidden());
    }

    // Buttons 41 wide stand 48 apart from x = 8 up to 632. The last three, from 679, form a second
    // group that keeps its distance from the right edge.
    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("x");
        QTest::addColumn<QString>("hint");
        // clang-format off
        QTest::newRow("1") << "BitBtn1" << 8 << "Старт";
        QTest::newRow("2") << "BitBtn2" << 56 << "Стоп";
        QTest::newRow("3") << "BitBtn3" << 104 << "Настройка порта";
        QTest::newRow("4") << "BitBtn4" << 152 << "Настройка входов";
        QTest::newRow("22") << "BitBtn22" << 200 << "Настройка выходов";
        QTest::newRow("8") << "BitBtn8" << 248 << "Настройка цвета";
        QTest::newRow("9") << "BitBtn9" << 296 << "Эмуляция ( вкл / выкл )";
        QTest::newRow("10") << "BitBtn10" << 344 << "Просмотр из файла";
        QTest::newRow("11") << "BitBtn11" << 392 << "Сохранить график в файл";
        QTest::newRow("12") << "BitBtn12" << 440 << "Печать с экрана";
        QTest::newRow("13") << "BitBtn13" << 488 << "Смещения (корректировка)";
        QTest::newRow("20") << "BitBtn20" << 536 << "Настройка показаний";
        QTest::newRow("21") << "BitBtn21" << 584 << "Сигнализация";
        QTest::newRow("19") << "BitBtn19" << 632 << "Свернуть в трей";
        QTest::newRow("7") << "BitBtn7" << 679 << "Справка";
        QTest::newRow("6") << "BitBtn6" << 727 << "Об авторах";
        QTest::newRow("5") << "BitBtn5" << 775 << "Выход";
        // clang-format on
    }
    void toolbarButtons()
    {
        QFETCH(QString, name);
        QFETCH(int, x);
        QFETCH(QString, hint);
        // At the design width every button stands where it was designed.
        TestProgram t(QSize(833, 600));
        // The button is looked up by its object name, so renaming one breaks its row here. On a
        // wider desktop the last three would be off these places: at 1024 the exit button would
        // stand at 775 + 191 = 966.
        auto *b = t.mainWindow().toolbarPanel->findChild<QToolButton *>(name);
        QVERIFY(b);
        QCOMPARE(b->geometry(), QRect(x, 8, 41, 41));
        // One text serves as the tooltip, the status bar hint and the name a screen reader speaks,
        // so all three have to change together.
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(b->statusTip(), hint);
        QCOMPARE(b->accessibleName(), hint);
        QVERIFY(!b->icon().isNull());
    }

    void rightAnchoredButtonsFollowTheEdge()
    {
        TestProgram t(QSize(833, 600));
        MainWindow &f = t.mainWindow();
        f.show();
        // The widths tried are 1333, 1920 and back to 833; the last shows that the buttons also
        // return when the window shrinks.
        const int grow[] = {500, 1087, 0};
        for (int extra : grow) {
            f.resize(833 + extra, f.height());
            // A resize reaches the toolbar through the event loop, so the test waits for its width
            // first. The button positions can then be compared without waiting.
            QTRY_COMPARE(f.toolbarPanel->width(), 833 + extra);
            QCOMPARE(f.helpButton->x(), 679 + extra);
            QCOMPARE(f.aboutButton->x(), 727 + extra);
            QCOMPARE(f.exitButton->x(), 775 + extra);
            QCOMPARE(f.foldToTrayButton->x(), 632); // left-anchored ones stay
        }
    }

    void statusBarFollowsTheHint()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        hover(f.startButton);
        QCOMPARE(f.statusPanels[0]->text(), QString("Старт"));
        // The hint goes to panel 0 and today's date to panel 8, while panel 1 keeps its caption.
        QCOMPARE(f.statusPanels[1]->text(), QString("Состояние: "));
        QCOMPARE(f.statusPanels[8]->text(), QString("Сегодня 15 декабря 2026 года, вторник"));

        // The date is taken when the hint changes, not on a clock.
        t.clock->set(QDateTime(QDate(2027, 1, 3), QTime(0, 0, 1)));
        // Gives any pending update its chance to run, so the old date below shows that the new
        // clock time alone changes nothing.
        QCoreApplication::processEvents();
        QCOMPARE(f.statusPanels[8]->text(), QString("Сегодня 15 декабря 2026 года, вторник"));
        // Leaving is a change of hint too: it clears panel 0 and takes the date again, now 3
        // January, written without a leading zero.
        leave(f.startButton);
        QCOMPARE(f.statusPanels[0]->text(), QString());
        QCOMPARE(f.statusPanels[8]->text(), QString("Сегодня 3 января 2027 года, воскресенье"));

        // No leave is sent between these two controls, so entering the second must replace the
        // first one's hint by itself.
        hover(f.fullScaleEdit);
        QCOMPARE(f.statusPanels[0]->text(), QString("Максимальное напряжение на входе АЦП"));
        hover(f.timeRulerLabel);
        QCOMPARE(f.statusPanels[0]->text(), QString("Линейка времени: 1 деление = 5 пикс"));
    }

    void statusPanelWidths()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        // These eight are fixed and add up to 700. The ninth takes what is left, so the check
        // below needs a window more than 900 wide.
        const int widths[] = {200, 200, 50, 50, 50, 50, 50, 50};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(f.statusPanels[std::size_t(i)]->width(), widths[i]);
        // Waited for, as the last panel gets its width from the layout, which may settle only
        // after the window is shown.
        QTRY_VERIFY(f.statusPanels[8]->width() > 200); // the rest of the bar
    }

    void readoutColumnHints()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        QCOMPARE(f.readoutPanel->width(), 145);
        // The indicator buttons count from 0 while voltageEdit and extremeLabel count from 1, so
        // button 0 belongs to the 1st channel.
        QCOMPARE(f.indicatorButtons[0]->toolTip(), QString("Вкл/Выкл 1-й индикатор"));
        QCOMPARE(f.indicatorButtons[4]->toolTip(), QString("Вкл/Выкл 5-й индикатор"));
        QCOMPARE(f.voltageEdit(3)->toolTip(), QString("3-й канал"));
        // The window is not shown in this test, so the geometry has to be right before any show
        // event.
        QCOMPARE(f.voltageEdit(3)->geometry(), QRect(105, 56, 32, 21));
        QCOMPARE(f.stepPixelsEdit->toolTip(), QString("Шаг отрисовки по горизонтали"));
        QCOMPARE(f.pollIntervalEdit->toolTip(), QString("Скорость опроса АЦП"));
        QCOMPARE(f.gridLinesEdit->toolTip(), QString("Количество горизонтальных линий"));
        QCOMPARE(f.recordingSwitch->toolTip(), QString("Запись файла детализации вкл./откл."));
        QCOMPARE(f.recordingSwitch->geometry(), QRect(105, 224, 33, 17));
        QCOMPARE(f.redrawPanel->toolTip(), QString("Очистка экрана"));
        QCOMPARE(f.extremeLabel(1)->geometry(), QRect(10, 8, 55, 22));
        QCOMPARE(f.extremeLabel(1)->toolTip(), QString("Индикатор крайних значений"));
        QCOMPARE(f.timeRulerLabel->height(), 24);
    }

    // The captions are compared as whole lists with "-" for a separator, so a moved item or a lost
    // separator fails as surely as a changed word.
    void menus()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        auto captions = [](QMenu *m) {
            QStringList out;
            for (QAction *a : m->actions())
                out << (a->isSeparator() ? QString("-") : a->text());
            return out;
        };
        QCOMPARE(f.measureMenu->title(), QString("Измерения"));
        QCOMPARE(captions(f.measureMenu),
                 QStringList({"Старт", "Стоп", "-", "Сохранить", "Просмотр", "Печать", "История…",
                              "-", "Выход"}));
        QCOMPARE(captions(f.setupMenu), QStringList({"COM-порт", "Входы", "Выходы", "Эмуляция",
                                                     "Смещения", "Показания", "Сигнализация"}));
        // The channel items here begin with a space, while those of the tray menu do not; the
        // comparison sees the difference.
        QCOMPARE(captions(f.indicatorsMenu), QStringList({"Главное окно", "Свернуть окно", " канал",
                                                          " канал", " канал", " канал", " канал"}));
        QCOMPARE(captions(f.helpMenu), QStringList({"Справка", "О программе"}));
        QCOMPARE(captions(f.trayMenu),
                 QStringList({"Выход", "-", "канал", "канал", "канал", "канал", "канал", "-",
                              "Стоп", "Старт", "-", "Развернуть"}));
        // Every item but the separators has a picture; the five channel items differ.
        for (QMenu *m : {f.measureMenu, f.setupMenu, f.indicatorsMenu, f.helpMenu, f.trayMenu})
            for (QAction *a : m->actions())
                QVERIFY2(a->isSeparator() || !a->icon().isNull(), qPrintable(a->text()));
        const auto &channels = f.indicatorActions;
        // Starting j at i + 1 compares each pair once and no item with itself: five items make 10
        // pairs. The icons are drawn at 16x16 because QIcon has no comparison of its own, while
        // QImage compares pixels.
        for (std::size_t i = 0; i < channels.size(); ++i)
            for (std::size_t j = i + 1; j < channels.size(); ++j)
                QVERIFY(channels[i]->icon().pixmap(16, 16).toImage() !=
                        channels[j]->icon().pixmap(16, 16).toImage());
    }

    // Looks at controls with no caption to read out: buttons without text, edit boxes and bevelled
    // panels. A new control of these kinds fails here until it has an accessible name.
    void everyControlHasASpokenName()
    {
        TestProgram t;
        const auto widgets = t.mainWindow().findChildren<QWidget *>();
        int checked = 0;
        for (QWidget *w : widgets) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            const bool textless = (button && button->text().isEmpty()) ||
                                  qobject_cast<QLineEdit *>(w) || qobject_cast<BevelPanel *>(w);
            if (!textless || w->objectName().startsWith("qt_")) // Qt's own parts name themselves
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            ++checked;
        }
        // the toolbar, the indicator toggles, the nine edit boxes and the two switches
        QVERIFY(checked >= 17 + 5 + 9 + 2);
    }

    // A minimised window is spoken of by its icon text.
    void minimisedWindowKeepsItsName()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.showMinimized();
        QVERIFY(f.isMinimized());
        // Qt's accessibility layer owns the interface, so the test does not delete it.
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&f);
        QVERIFY(window);
        QCOMPARE(window->text(QAccessible::Name),
                 QString("Ortavix универсальный многоканальный АЦП"));
    }

    void exitClosesTheMainWindow()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        // The spy has to exist before the click, because the signal comes while the click is
        // handled. A count of exactly 1 also rules out one signal from the button and another from
        // the closing.
        QSignalSpy closed(&f, &MainWindow::closed);
        QTest::mouseClick(f.exitButton, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.isVisible());
    }

    void frameCloseEndsTheProgram()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        f.show();
        QSignalSpy closed(&f, &MainWindow::closed);
        // close() returns true only if the window accepted the close event, so this also shows
        // that nothing holds the closing back.
        QVERIFY(f.close());
        QCOMPARE(closed.count(), 1);
    }
};

ORTAVIX_TEST(MainWindowTest)
#include "main_window_test.moc"
