/*
 * Clicks the buttons of the colour settings window and checks that each choice lands both in the
 * program's state and in the palettes of the windows that show it. Every test builds its own
 * TestProgram, so no choice carries over. A ScriptedPicker stands in for the colour dialog and has
 * to be installed before the click that opens it. Channel arrays in the state count from 1, while
 * the form's widget arrays count from 0, so channel 2 is ChannelButton[1].
 */
#include "app/tform1.h"
#include "chart/tform5.h"
#include "device/tform2.h"
#include "indicators/indicator_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/up_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Labels take their ink from WindowText, the default; line edits need Text, and backgrounds are
// read with Window or Base.
QColor textColour(QWidget *w, QPalette::ColorRole role = QPalette::WindowText)
{
    return w->palette().color(role);
}

// A picker that answers from a script and remembers what it was opened with.
struct ScriptedPicker {
    // Answers are used in order, one per opening, and std::nullopt plays a cancel.
    explicit ScriptedPicker(QList<std::optional<QColor>> script) : answers(std::move(script)) {}
    QList<std::optional<QColor>> answers;
    QList<QColor> openedWith;
    void install(TForm5 &f)
    {
        // The form keeps a function that points to this object, so the picker must stay alive and
        // in place while buttons are clicked. takeFirst() needs an answer left, so the script must
        // cover every opening.
        f.setColourPicker([this](const QColor &initial, QWidget *) {
            openedWith << initial;
            return answers.takeFirst();
        });
    }
};
} // namespace

class ColoursDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void placementAndStart()
    {
        TestProgram t(QSize(1280, 1024));
        TForm5 &f = *t.program().forms.form5;
        QCOMPARE(f.size(), QSize(218, 321));
        // Centred across the screen, (1280 - 218) / 2 = 531, with its lower edge 60 pixels above
        // the bottom.
        QCOMPARE(f.pos(), QPoint(531, 1024 - 321 - 60));
        QVERIFY(f.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f.windowTitle(), QString("Настройка цвета"));
        for (int k = 1; k <= 5; ++k) {
            // A stored width of 0 is shown as 1.
            QCOMPARE(f.WidthLabel[k - 1]->text(), QString("1"));
            QCOMPARE(t.state().LineWidth[k], 0);
            QCOMPARE(textColour(f.ChannelLabel[k - 1]), toQColor(t.state().ChannelColor[k]));
        }
        QCOMPARE(textColour(f.Label9), toQColor(t.state().GridColor));
    }

    void widths()
    {
        TestProgram t;
        TForm5 &f = *t.program().forms.form5;
        UpDown *up2 = f.WidthUpDown[1];
        QTest::mouseClick(up2->downButton(), Qt::LeftButton); // at 0: nothing
        QCOMPARE(t.state().LineWidth[2], 0);
        QCOMPARE(f.WidthLabel[1]->text(), QString("1"));
        QTest::mouseClick(up2->upButton(), Qt::LeftButton);
        QCOMPARE(t.state().LineWidth[2], 1);
        QCOMPARE(f.WidthLabel[1]->text(), QString("1"));
        // Twelve more clicks from 1 would reach 13; the width stops at 10.
        for (int i = 0; i < 12; ++i)
            QTest::mouseClick(up2->upButton(), Qt::LeftButton);
        QCOMPARE(t.state().LineWidth[2], 10);
        QCOMPARE(f.WidthLabel[1]->text(), QString("10"));
        QCOMPARE(t.state().LineWidth[1], 0);
    }

    void channelColourReachesEveryWindow()
    {
        TestProgram t;
        TForm5 &f = *t.program().forms.form5;
        ScriptedPicker picker({QColor(12, 34, 56), std::nullopt});
        picker.install(f);
        QTest::mouseClick(f.ChannelButton[1], Qt::LeftButton);
        // The state holds blue, green, red from the high byte down: 56 is 0x38, 34 is 0x22 and 12
        // is 0x0C.
        QCOMPARE(t.state().ChannelColor[2], 0x0038220Cu);
        const QColor c(12, 34, 56);
        QCOMPARE(textColour(t.form1().Edit2, QPalette::Text), c);
        QCOMPARE(textColour(t.program().forms.indicator(2)->Label1), c);
        QCOMPARE(textColour(f.ChannelLabel[1]), c);
        QCOMPARE(textColour(f.WidthLabel[1]), c);
        QVERIFY(textColour(t.form1().Edit1, QPalette::Text) != c);

        // A cancel keeps the colour and pushes it again.
        QTest::mouseClick(f.ChannelButton[1], Qt::LeftButton);
        QCOMPARE(t.state().ChannelColor[2], 0x0038220Cu);
        QCOMPARE(textColour(t.form1().Edit2, QPalette::Text), c);
        // Black before anything was chosen, then the colour picked first.
        QCOMPARE(picker.openedWith, QList<QColor>({QColor(Qt::black), c}));
    }

    void gridPickerOpensWithTheLastChoice()
    {
        TestProgram t;
        TForm5 &f = *t.program().forms.form5;
        ScriptedPicker picker({QColor(Qt::red), QColor(Qt::green)});
        picker.install(f);
        QTest::mouseClick(f.ChannelButton[0], Qt::LeftButton);
        QTest::mouseClick(f.SpeedButton7, Qt::LeftButton);
        // Red was chosen for channel 1, so the last choice is shared between the channel and grid
        // buttons.
        QCOMPARE(picker.openedWith.last(), QColor(Qt::red));
        QCOMPARE(t.state().GridColor, 0x0000FF00u);
        QCOMPARE(textColour(f.Label9), QColor(Qt::green));
    }

    void backgroundReachesEveryWindow()
    {
        TestProgram t;
        TForm5 &f = *t.program().forms.form5;
        ScriptedPicker picker({QColor(Qt::white)});
        picker.install(f);
        QTest::mouseClick(f.SpeedButton6, Qt::LeftButton);
        QCOMPARE(t.state().BackColor, 0x00FFFFFFu);
        const QColor white(Qt::white);
        QList<QWidget *> windows = {&t.form1(), &t.form2(), &f};
        for (int k = 1; k <= 5; ++k)
            windows << t.program().forms.indicator(k);
        for (QWidget *w : windows)
            QVERIFY2(textColour(w, QPalette::Window) == white, qPrintable(w->objectName()));
        // A line edit paints its field with Base, so the Window check above would not cover it.
        QCOMPARE(textColour(t.form1().Edit4, QPalette::Base), white);
    }

    void shownFromTheMainWindow()
    {
        TestProgram t;
        QTest::mouseClick(t.form1().BitBtn8, Qt::LeftButton);
        QVERIFY(t.program().forms.form5->isVisible());
        // The form is read again after this click, so Button1 must hide it and not delete it.
        QTest::mouseClick(t.program().forms.form5->Button1, Qt::LeftButton);
        QVERIFY(!t.program().forms.form5->isVisible());
    }
};

ORTAVIX_TEST(ColoursDialogTest)
#include "colours_dialog_test.moc"
