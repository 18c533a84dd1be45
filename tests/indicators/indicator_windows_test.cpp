/*
 * Drives the channels' indicator windows through a whole test program: where they stand under the
 * main window, how a reading is worded, what shows and hides them, how their font is picked and
 * how one docks into another. The tests that need windows build a TestProgram of their own, so
 * visibility, docking and fonts do not carry over from one to the next. Channels count from 1,
 * while the main window's lists of buttons and actions count from 0. The long docking test is one
 * sequence: its steps start from the state the earlier ones left.
 */
#include "app/main_window.h"
#include "indicators/indicator_text.h"
#include "indicators/indicator_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {
// Fixed here so that the decimal comma in the expected texts does not hang on the machine's own
// locale.
const QLocale ru(QLocale::Russian, QLocale::Russia);

// Sends all three mouse events to the label itself, as Qt does while a button is held. The drop
// point comes in screen coordinates, so it is turned into the label's own and may lie far outside
// it.
void drag(QLabel *from, const QPoint &toGlobal)
{
    QTest::mousePress(from, Qt::LeftButton, {}, QPoint(3, 3));
    // 27 pixels each way is well past 10, Qt's default distance for telling a drag from a click.
    QTest::mouseMove(from, QPoint(30, 30));
    QTest::mouseRelease(from, Qt::LeftButton, {}, from->mapFromGlobal(toGlobal));
}
} // namespace

class IndicatorWindowsTest : public QObject
{
    Q_OBJECT
private slots:
    void placeAndFont_data()
    {
        // The windows stand a fifth of the width apart, rounded to the nearest pixel: at 1024 a
        // fifth is 204.8, which gives 205, 410, 614 and 819. The font follows the width too: 34
        // points at 1280 make 27.2 at 1024, so 27.
        QTest::addColumn<int>("desktopWidth");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("lefts");
        // clang-format off
        QTest::newRow("800") << 800 << 21 << QList<int>{0, 160, 320, 480, 640};
        QTest::newRow("1024") << 1024 << 27 << QList<int>{0, 205, 410, 614, 819};
        QTest::newRow("1280") << 1280 << 34 << QList<int>{0, 256, 512, 768, 1024};
        QTest::newRow("1920") << 1920 << 51 << QList<int>{0, 384, 768, 1152, 1536};
        // clang-format on
    }
    void placeAndFont()
    {
        QFETCH(int, desktopWidth);
        QFETCH(int, points);
        QFETCH(QList<int>, lefts);
        TestProgram t(QSize(desktopWidth, 900));
        const MainWindow &main = t.mainWindow();
        for (int k = 1; k <= 5; ++k) {
            IndicatorWindow *w = t.program().indicator(k);
            QCOMPARE(w->channel(), k);
            QCOMPARE(w->readingLabel->font().pointSize(), points);
            QCOMPARE(w->pos(), QPoint(lefts[k - 1], main.y() + main.height()));
            QVERIFY(w->isHidden());
            QCOMPARE(w->windowTitle(), QString(" канал"));
            QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
            QCOMPARE(w->readingLabel->text(), QString("00,00"));
            QCOMPARE(w->readingLabel->palette().color(QPalette::WindowText),
                     toQColor(t.state().ChannelColor[k]));
        }
    }

    // Under a window manager the main window's outer rectangle is taller
    // than its client area by the title bar and frame.
    void standJustUnderTheMainWindowsFrame_data()
    {
        // The place is the outer rectangle's top plus its height: for the window moved down, 100 +
        // 420 = 520. The left is the channel's fifth of the 1280 pixels, so channel 5 stands at 4
        // * 256 = 1024.
        QTest::addColumn<QRect>("mainOuter");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QPoint>("place");
        // clang-format off
        QTest::newRow("no frame") << QRect(0, 0, 1280, 387) << 1 << QPoint(0, 387);
        QTest::newRow("title bar and frame")
            << QRect(0, 0, 1280, 387 + 29) << 2 << QPoint(256, 416);
        QTest::newRow("moved down") << QRect(0, 100, 1280, 420) << 5 << QPoint(1024, 520);
        // clang-format on
    }
    void standJustUnderTheMainWindowsFrame()
    {
        QFETCH(QRect, mainOuter);
        QFETCH(int, channel);
        QFETCH(QPoint, place);
        QCOMPARE(IndicatorWindow::place(1280, channel, mainOuter), place);
    }

    // The frame is known only once the main window is on screen; a window
    // shown then stands under the frame, not over it.
    void firstShownUnderTheShownMainWindow()
    {
        TestProgram t;
        MainWindow &main = t.mainWindow();
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // Without a frame the outer and inner rectangles are the same, and the checks below could
        // not tell which of them the window stands under.
        QVERIFY2(main.frameGeometry().height() > main.height(), "the platform gives no frame");
        IndicatorWindow *w = t.program().indicator(3);
        t.commands().toggleIndicator(3);
        QVERIFY(w->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one
        // further down.
        QCOMPARE(w->frameGeometry().top(), main.frameGeometry().bottom() + 1);
        QCOMPARE(w->frameGeometry().left(), 512);
    }

    void texts_data()
    {
        // At least two digits before the comma and exactly two after, rounded: 123.456 gives
        // 123,46. The minus sign takes no digit's place, so -1.5 gives -01,50. An empty unit still
        // leaves the space after the number.
        QTest::addColumn<double>("reading");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("5.5 V") << 5.5 << "В" << "05,50 В";
        QTest::newRow("123.456 V") << 123.456 << "В" << "123,46 В";
        QTest::newRow("-1.5 V") << -1.5 << "В" << "-01,50 В";
        QTest::newRow("1 V") << 1.0 << "В" << "01,00 В";
        QTest::newRow("mA") << 4.0 << "мА" << "04,00 мА";
        QTest::newRow("no unit") << 0.0 << "" << "00,00 ";
        // clang-format on
    }
    void texts()
    {
        QFETCH(double, reading);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(indicatorText(reading, unit, ru), text);
    }

    void togglesFromButtonsAndMenus()
    {
        TestProgram t;
        MainWindow &f = t.mainWindow();
        IndicatorWindow *w3 = t.program().indicator(3);
        // Index 2 is channel 3. The button, the menu and the tray item take turns on one window,
        // so each has to act on the state the one before it left.
        QTest::mouseClick(f.indicatorButtons[2], Qt::LeftButton);
        QVERIFY(w3->isVisible());
        f.indicatorActions[2]->trigger();
        QVERIFY(!w3->isVisible());
        f.trayIndicatorActions[2]->trigger(); // the tray menu's item of channel 3
        QVERIFY(w3->isVisible());
        QVERIFY(!t.program().indicator(2)->isVisible());
    }

    void fontDialogOpensWithTheLastChoice()
    {
        TestProgram t;
        IndicatorWindow *w = t.program().indicator(1);
        w->show();
        QList<QFont> offered;
        QFont big("Liberation Mono", 20);
        // Takes the dialog's place: it records the font it is offered, answers with 20 points the
        // first time and with an empty optional the second.
        w->setFontPicker([&](const QFont &initial, QWidget *) -> std::optional<QFont> {
            offered << initial;
            if (offered.size() == 2)
                return std::nullopt; // cancelled
            return big;
        });
        QTest::mouseClick(w->readingLabel, Qt::LeftButton);
        QCOMPARE(offered.size(), 1);
        // The remembered choice starts at 8 points. The label's own font is larger, 21 points or
        // more in placeAndFont, so this shows which of the two is offered.
        QCOMPARE(offered[0].pointSize(), 8);
        QCOMPARE(w->readingLabel->font().pointSize(), 20);
        QTest::mouseClick(w->readingLabel, Qt::LeftButton);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered[1].pointSize(), 20);              // the last choice, not the label's own
        QCOMPARE(w->readingLabel->font().pointSize(), 20); // a cancel changes nothing
    }

    void dockAndUndockByDragging()
    {
        TestProgram t;
        IndicatorWindow *w1 = t.program().indicator(1);
        IndicatorWindow *w2 = t.program().indicator(2);
        w1->show();
        w2->show();
        QVERIFY(QTest::qWaitForWindowExposed(w1));
        // Taken before docking, to check at the end that the host shrinks back.
        const int soloWidth = w1->width();

        drag(w2->readingLabel, w1->frameGeometry().center());
        QCOMPARE(w2->host(), w1);
        QVERIFY(!w2->isWindow());
        QCOMPARE(w2->parentWidget(), w1);
        QVERIFY(w2->isVisible());
        QTRY_VERIFY(w1->width() > soloWidth); // the host grows to hold both

        // Hidden and shown inside its host by its toggle.
        t.commands().toggleIndicator(2);
        QVERIFY(!w2->isVisible());
        t.commands().toggleIndicator(2);
        QVERIFY(w2->isVisible());

        // Its host hidden, it is out of sight; its toggle floats it again
        // where it stood, and the next one hides it.
        const QPoint stood = w2->mapToGlobal(QPoint(0, 0));
        t.commands().toggleIndicator(1);
        QVERIFY(!w1->isVisible());
        // Nothing hid this one directly: in Qt a child widget is not visible while its parent is
        // hidden.
        QVERIFY(!w2->isVisible());
        t.commands().toggleIndicator(2);
        QVERIFY(w2->isVisible());
        QVERIFY(w2->isWindow());
        QVERIFY(!w2->isDocked());
        // A docked widget's pos() is relative to its host, so the place was noted in screen
        // coordinates, which are what a window's pos() gives.
        QCOMPARE(w2->pos(), stood);
        QVERIFY(!w1->isVisible());
        t.commands().toggleIndicator(2);
        QVERIFY(!w2->isVisible());
        // Both are hidden and apart by now; these two calls show them again, so that the second
        // docking starts from two floating windows.
        t.commands().toggleIndicator(1);
        t.commands().toggleIndicator(2);
        drag(w2->readingLabel, w1->frameGeometry().center());
        QCOMPARE(w2->host(), w1);

        // The drop must land outside the host, as one over it would dock the window again.
        const QPoint away = w1->frameGeometry().bottomRight() + QPoint(200, 200);
        drag(w2->readingLabel, away);
        QVERIFY(!w2->isDocked());
        QVERIFY(w2->isWindow());
        QVERIFY(w2->isVisible());
        QCOMPARE(w2->pos(), away);
        // Changing a widget's parent can reset its window flags in Qt, so staying on top is
        // checked anew after floating.
        QVERIFY(w2->windowFlags() & Qt::WindowStaysOnTopHint);
        QTRY_COMPARE(w1->width(), soloWidth);
    }

    void dockingFollowsTheTopWindow()
    {
        TestProgram t;
        IndicatorWindow *w1 = t.program().indicator(1);
        IndicatorWindow *w2 = t.program().indicator(2);
        IndicatorWindow *w3 = t.program().indicator(3);
        w2->dockInto(w1);
        w3->dockInto(w2); // w2 is docked: w3 goes to the window holding it
        QCOMPARE(w3->host(), w1);
        w1->dockInto(w1); // never into itself
        QVERIFY(w1->isWindow());
    }
};

ORTAVIX_TEST(IndicatorWindowsTest)
#include "indicator_windows_test.moc"
