/*
 * Checks the offsets window by clicking and keying its five up-down controls. A step changes the
 * control's position, is stored in the program state's OffsetStep, and then appears as volts in
 * the label, scaled by the full-scale box of the main window. That box is read when a step is
 * made, so a test has to set it before clicking. Errors go to TestProgram's tally, where the tests
 * count them.
 */
#include "app/main_window.h"
#include "settings/offsets_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"
#include "widgets/up_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
void clickArrow(OffsetsWindow &f, int k, int times, bool up)
{
    // The window is shown first so that the clicks reach visible buttons; calling this again on an
    // open window does no harm.
    f.show();
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(up ? f.offsetUpDown(k)->upButton() : f.offsetUpDown(k)->downButton(),
                          Qt::LeftButton);
}
} // namespace

class OffsetsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        OffsetsWindow &f = t.offsetsWindow();
        QCOMPARE(f.windowTitle(), QString("Смещения"));
        QVERIFY(f.isHidden());
        for (int k = 1; k <= 5; ++k) {
            // Rows are 32 pixels apart: channel 3 sits at y = 72.
            const int y = 8 + 32 * (k - 1);
            QCOMPARE(f.channelLabel(k)->text(), QString("Канал %1-й").arg(k));
            QCOMPARE(f.channelLabel(k)->geometry(), QRect(8, y, 72, 16));
            QCOMPARE(f.offsetUpDown(k)->geometry(), QRect(88, y, 16, 24));
            QCOMPARE(f.offsetVoltsLabel(k)->geometry(), QRect(112, y, 53, 20));
            // It has a decimal point, where the labels computed after a step have a comma: no
            // offset has been formatted yet.
            QCOMPARE(f.offsetVoltsLabel(k)->text(), QString("0.00 В")); // the design text
            QCOMPARE(f.offsetUpDown(k)->position(), 0);
            const QColor colour = toQColor(t.state().ChannelColor[k]);
            QCOMPARE(f.channelLabel(k)->palette().color(QPalette::WindowText), colour);
            QCOMPARE(f.offsetVoltsLabel(k)->palette().color(QPalette::WindowText), colour);
        }
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(f.closeButton->text(), QString("ОК"));
        QCOMPARE(f.closeButton->geometry(), QRect(56, 168, 75, 25));
    }

    void arrowsSetTheOffset_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("fullScale");
        QTest::addColumn<int>("offset");
        // The label is offset * full scale / 200, so 100 steps make half the full scale. One step
        // at 10 gives 0,05.
        QTest::addColumn<QString>("label");
        // clang-format off
        QTest::newRow("one up") << 1 << true << 1 << "10" << 1 << "0,05 В";
        QTest::newRow("three down") << 2 << false << 3 << "10" << -3 << "-0,15 В";
        QTest::newRow("to +100") << 3 << true << 100 << "10" << 100 << "5,00 В";
        // The 30 clicks beyond the limit must leave both the position and the stored offset at
        // 100.
        QTest::newRow("stops at +100") << 4 << true << 130 << "10" << 100 << "5,00 В";
        QTest::newRow("stops at -100") << 5 << false << 101 << "10" << -100 << "-5,00 В";
        // 3 * 24 / 200 = 0.36. A label that ignored the full-scale box would show 0,15 instead.
        QTest::newRow("full scale 24") << 1 << true << 3 << "24" << 3 << "0,36 В";
        // clang-format on
    }
    void arrowsSetTheOffset()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(int, clicks);
        QFETCH(QString, fullScale);
        QFETCH(int, offset);
        QFETCH(QString, label);
        TestProgram t;
        // Has to come before the clicks, as the label is worked out during them.
        t.mainWindow().fullScaleEdit->setText(fullScale);
        clickArrow(t.offsetsWindow(), row, clicks, up);
        // The stored offset and the control's position are separate values and have to agree after
        // the last click.
        QCOMPARE(t.state().OffsetStep[row], offset);
        QCOMPARE(t.offsetsWindow().offsetUpDown(row)->position(), offset);
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(row)->text(), label);
        // The other channels must stay at 0, which catches a handler that writes to the wrong
        // index.
        for (int k = 1; k <= 5; ++k)
            if (k != row)
                QCOMPARE(t.state().OffsetStep[k], 0);
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    // At a limit a click runs nothing: not even the full-scale check.
    void clickAtALimitRunsNothing()
    {
        TestProgram t;
        // Brings channel 1 to the limit while the full-scale text is still valid; with the text
        // spoiled earlier, these clicks would log errors of their own.
        clickArrow(t.offsetsWindow(), 1, 100, true);
        t.mainWindow().fullScaleEdit->setText("x");
        t.state().OffsetStep[1] = 42; // would be overwritten if the handler ran
        clickArrow(t.offsetsWindow(), 1, 1, true);
        QCOMPARE(t.state().OffsetStep[1], 42);
        // The text "x" would have added an entry here if the click had reached the parse.
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void fullScaleNotAWholeNumber_data()
    {
        QTest::addColumn<QString>("fullScale");
        // clang-format off
        QTest::newRow("12.5") << "12.5";
        // Full scale is read as an integer, so a fraction fails with either decimal separator.
        QTest::newRow("12,5") << "12,5";
        QTest::newRow("empty") << "";
        // clang-format on
    }
    void fullScaleNotAWholeNumber()
    {
        QFETCH(QString, fullScale);
        TestProgram t;
        // Two good steps first, at the starting full scale of 10, leave 0,10 in the label; that
        // makes it visible whether the failed step touches it.
        clickArrow(t.offsetsWindow(), 2, 2, true);
        t.mainWindow().fullScaleEdit->setText(fullScale);
        clickArrow(t.offsetsWindow(), 2, 1, true);
        // The message quotes the text as typed, and it must occur exactly once for the single
        // click.
        QCOMPARE(
            t.errors->tally().count(QString("'%1' is not a valid integer value").arg(fullScale)),
            1);
        QCOMPARE(t.state().OffsetStep[2], 3); // stored before the parse failed
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(2)->text(), QString("0,10 В")); // as before
    }

    void okHidesAndSavesNothing()
    {
        TestProgram t;
        clickArrow(t.offsetsWindow(), 1, 1, true);
        QVERIFY(t.offsetsWindow().isVisible());
        QTest::mouseClick(t.offsetsWindow().closeButton, Qt::LeftButton);
        QVERIFY(t.offsetsWindow().isHidden());
        // A relative path, so this looks in the current directory. The offset was changed before
        // closing, so there was something to save.
        QVERIFY(!QFile::exists("Ortavix.dat"));
    }

    void keyboardArrowsStepToo()
    {
        TestProgram t;
        t.offsetsWindow().show();
        // The keys go straight to the control: two down and one up end at -1, which shows that
        // both directions work.
        QTest::keyClick(t.offsetsWindow().offsetUpDown(4), Qt::Key_Down);
        QTest::keyClick(t.offsetsWindow().offsetUpDown(4), Qt::Key_Down);
        QTest::keyClick(t.offsetsWindow().offsetUpDown(4), Qt::Key_Up);
        QCOMPARE(t.state().OffsetStep[4], -1);
        QCOMPARE(t.offsetsWindow().offsetVoltsLabel(4)->text(), QString("-0,05 В"));
    }
};

ORTAVIX_TEST(OffsetsWindowTest)
#include "offsets_window_test.moc"
