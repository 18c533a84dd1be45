/*
 * Drives the colours window through simulated mouse clicks, then checks the program state and the
 * widgets that follow it. Each slot builds its own TestProgram. Slots that choose a colour install
 * a scripted picker first, so a click on a colour button takes the next prepared answer and
 * records the initial colour it was given. The state numbers channels from 1 while the window's
 * widget arrays start at 0, so channel 2 is index 1 there. Stored colours are numbers with red in
 * the lowest byte.
 */
#include "app/main_window.h"
#include "chart/colours_window.h"
#include "device/port_window.h"
#include "indicators/indicator_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/up_down.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Reads the colour from the palette, not from painted pixels, so the widget need not be shown. The
// role matters: labels use the default, line edits write in Text on Base, and windows fill with
// Window.
QColor textColour(QWidget *w, QPalette::ColorRole role = QPalette::WindowText)
{
    return w->palette().color(role);
}

// A picker that answers from a script and remembers what it was opened with.
struct ScriptedPicker {
    // The script needs one answer for each click that opens the picker, since takeFirst must not
    // run on an empty list. A nullopt answer plays a cancelled dialog.
    explicit ScriptedPicker(QList<std::optional<QColor>> script) : answers(std::move(script)) {}
    QList<std::optional<QColor>> answers;
    QList<QColor> openedWith;
    void install(ColoursWindow &f)
    {
        // The lambda captures this, so the picker must stay alive and unmoved for as long as a
        // click can call it.
        f.setColourPicker([this](const QColor &initial, QWidget *) {
            openedWith << initial;
            return answers.takeFirst();
        });
    }
};
} // namespace

class ColoursWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        ColoursWindow &f = *t.program().windows.coloursWindow;
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.windowTitle(), QString("Настройка цвета"));
        // A first run's: aqua, blue, red, lime, yellow; the grid in the
        // system's hot-light colour, the palette's link colour here.
        const QColor channels[5] = {QColor(0, 255, 255), QColor(0, 0, 255), QColor(255, 0, 0),
                                    QColor(0, 255, 0), QColor(255, 255, 0)};
        for (int k = 1; k <= 5; ++k) {
            // A stored width of 0 is displayed as 1.
            QCOMPARE(f.widthLabels[k - 1]->text(), QString("1"));
            QCOMPARE(t.state().LineWidth[k], 0);
            QCOMPARE(textColour(f.channelLabels[k - 1]), channels[k - 1]);
        }
        QCOMPARE(textColour(f.gridColourLabel), QGuiApplication::palette().color(QPalette::Link));
    }

    void widths()
    {
        TestProgram t;
        ColoursWindow &f = *t.program().windows.coloursWindow;
        UpDown *up2 = f.widthUpDowns[1];
        QTest::mouseClick(up2->downButton(), Qt::LeftButton); // at 0: nothing
        QCOMPARE(t.state().LineWidth[2], 0);
        QCOMPARE(f.widthLabels[1]->text(), QString("1"));
        QTest::mouseClick(up2->upButton(), Qt::LeftButton);
        QCOMPARE(t.state().LineWidth[2], 1);
        // Stored widths 0 and 1 both read "1", so the first step up changes the state but not the
        // label.
        QCOMPARE(f.widthLabels[1]->text(), QString("1"));
        // Twelve more steps from 1 would give 13; the value has to stop at 10.
        for (int i = 0; i < 12; ++i)
            QTest::mouseClick(up2->upButton(), Qt::LeftButton);
        QCOMPARE(t.state().LineWidth[2], 10);
        QCOMPARE(f.widthLabels[1]->text(), QString("10"));
        QCOMPARE(t.state().LineWidth[1], 0);
    }

    void channelColourReachesEveryWindow()
    {
        TestProgram t;
        ColoursWindow &f = *t.program().windows.coloursWindow;
        ScriptedPicker picker({QColor(12, 34, 56), std::nullopt});
        picker.install(f);
        QTest::mouseClick(f.channelColourButtons[1], Qt::LeftButton);
        // Red 12 is 0x0C, green 34 is 0x22 and blue 56 is 0x38, which gives 0x0038220C with blue
        // on top.
        QCOMPARE(t.state().ChannelColor[2], 0x0038220Cu);
        const QColor c(12, 34, 56);
        QCOMPARE(textColour(t.mainWindow().voltageEdit(2), QPalette::Text), c);
        QCOMPARE(textColour(t.program().indicator(2)->readingLabel), c);
        QCOMPARE(textColour(f.channelLabels[1]), c);
        QCOMPARE(textColour(f.widthLabels[1]), c);
        // Channel 1 must keep its own colour, which shows that the change went to one channel
        // only.
        QVERIFY(textColour(t.mainWindow().voltageEdit(1), QPalette::Text) != c);

        // A cancel keeps the colour and pushes it again.
        QTest::mouseClick(f.channelColourButtons[1], Qt::LeftButton);
        QCOMPARE(t.state().ChannelColor[2], 0x0038220Cu);
        QCOMPARE(textColour(t.mainWindow().voltageEdit(2), QPalette::Text), c);
        // The first opening starts from black, not from the blue channel 2 has at that point; the
        // second starts from the colour accepted before it.
        QCOMPARE(picker.openedWith, QList<QColor>({QColor(Qt::black), c}));
    }

    void gridPickerOpensWithTheLastChoice()
    {
        TestProgram t;
        ColoursWindow &f = *t.program().windows.coloursWindow;
        ScriptedPicker picker({QColor(Qt::red), QColor(Qt::green)});
        picker.install(f);
        QTest::mouseClick(f.channelColourButtons[0], Qt::LeftButton);
        QTest::mouseClick(f.gridColourButton, Qt::LeftButton);
        // The remembered choice is shared between buttons: red picked for channel 1 is what the
        // grid's picker opens with.
        QCOMPARE(picker.openedWith.last(), QColor(Qt::red));
        QCOMPARE(t.state().GridColor, 0x0000FF00u);
        QCOMPARE(textColour(f.gridColourLabel), QColor(Qt::green));
    }

    void backgroundReachesEveryWindow()
    {
        TestProgram t;
        ColoursWindow &f = *t.program().windows.coloursWindow;
        ScriptedPicker picker({QColor(Qt::white)});
        picker.install(f);
        QTest::mouseClick(f.backColourButton, Qt::LeftButton);
        QCOMPARE(t.state().BackColor, 0x00FFFFFFu);
        const QColor white(Qt::white);
        QList<QWidget *> windows = {&t.mainWindow(), &t.portWindow(), &f};
        for (int k = 1; k <= 5; ++k)
            windows << t.program().indicator(k);
        // The object name in the failure message tells which of the eight windows missed the
        // colour.
        for (QWidget *w : windows)
            QVERIFY2(textColour(w, QPalette::Window) == white, qPrintable(w->objectName()));
        // An edit field fills its background from Base, so it has to be checked apart from the
        // Window role.
        QCOMPARE(textColour(t.mainWindow().voltageEdit(4), QPalette::Base), white);
    }

    void shownFromTheMainWindow()
    {
        TestProgram t;
        QTest::mouseClick(t.mainWindow().coloursButton, Qt::LeftButton);
        QVERIFY(t.program().windows.coloursWindow->isVisible());
        // Confirming hides the window without destroying it, as the next line still reads it
        // through the same pointer.
        QTest::mouseClick(t.program().windows.coloursWindow->confirmButton, Qt::LeftButton);
        QVERIFY(!t.program().windows.coloursWindow->isVisible());
    }
};

ORTAVIX_TEST(ColoursWindowTest)
#include "colours_window_test.moc"
