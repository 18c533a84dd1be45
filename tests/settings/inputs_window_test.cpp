#include "settings/inputs_window.h"
#include "support/test_program.h"
#include "support/test_registry.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {
QStringList captions(InputsWindow &f)
{
    QStringList c;
    for (int r = 1; r <= 5; ++r)
        c << f.rowCaption(r)->text();
    return c;
}
QList<int> selectedColumns(InputsWindow &f)
{
    // The list is flat, in row order. It has one entry per row only while each row has exactly one
    // checked button; a row with two or none changes the length and fails the comparison.
    QList<int> columns;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 5; ++c)
            if (f.captionButton(r, c)->isChecked())
                columns << c;
    return columns;
}
} // namespace

class InputsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void startState()
    {
        TestProgram t;
        InputsWindow &f = t.inputsWindow();
        QCOMPARE(f.windowTitle(), QString("Выбор входов и каналов"));
        QCOMPARE(f.size(), QSize(258, 211));
        // Equal minimum and maximum sizes mean the window can't be resized.
        QCOMPARE(f.minimumSize(), f.maximumSize());
        QVERIFY(f.isHidden());
        // The captions are not evenly spaced (steps of 29, 29, 28 and 30), so they need a table
        // where the switches get by with a formula.
        const int captionY[] = {10, 39, 68, 96, 126};
        for (int r = 1; r <= 5; ++r) {
            QCOMPARE(f.inputSwitch(r), f.findChild<QCheckBox *>(QString("CheckBox%1").arg(r)));
            QCOMPARE(f.inputSwitch(r)->text(), QString("%1-й вход").arg(r));
            QVERIFY(f.inputSwitch(r)->isChecked());
            QCOMPARE(f.inputSwitch(r)->geometry(), QRect(5, 10 + 29 * (r - 1), 72, 17));
            QCOMPARE(f.rowCaption(r)->geometry(), QRect(176, captionY[r - 1], 71, 16));
            QCOMPARE(f.rowCaption(r)->palette().color(QPalette::WindowText),
                     toQColor(t.state().ChannelColor[r]));
            for (int c = 1; c <= 5; ++c) {
                QRadioButton *b = f.captionButton(r, c);
                // Buttons are numbered row by row: row 2, column 3 is RadioButton8.
                QCOMPARE(b->objectName(), QString("RadioButton%1").arg(5 * (r - 1) + c));
                QCOMPARE(b->parentWidget()->objectName(), QString("GroupBox%1").arg(r));
                // Relative to the row's group box, so the expected rectangle doesn't depend on the
                // row.
                QCOMPARE(b->geometry(), QRect(5 + 16 * (c - 1), 8, 17, 17));
            }
        }
        QCOMPARE(f.rowGroup(3)->geometry(), QRect(80, 60, 89, 29));
        QCOMPARE(selectedColumns(f), QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(captions(f),
                 QStringList({"1-й канал", "2-й канал", "3-й канал", "4-й канал", "5-й канал"}));
        QCOMPARE(f.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(f.closeButton->geometry(), QRect(80, 152, 89, 25));
    }

    void cascade_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<int>>("columns");
        // One tone for each row whose column changes, the clicked row included.
        QTest::addColumn<int>("tones");
        // clang-format off
        QTest::newRow("column 2 in row 1") << 1 << 2 << QList<int>{2, 3, 4, 5, 1} << 5;
        QTest::newRow("column 1 in row 5") << 5 << 1 << QList<int>{2, 3, 4, 5, 1} << 5;
        // Row 4 takes 3 and row 3 moves to the 4 it left: two rows change, so two tones.
        QTest::newRow("column 3 in row 4") << 4 << 3 << QList<int>{1, 2, 4, 3, 5} << 2;
        QTest::newRow("the selected button") << 3 << 3 << QList<int>{1, 2, 3, 4, 5} << 0;
        // clang-format on
    }
    void cascade()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QList<int>, columns);
        QFETCH(int, tones);
        TestProgram t;
        InputsWindow &f = t.inputsWindow();
        f.show();
        QTest::mouseClick(f.captionButton(row, column), Qt::LeftButton);
        QCOMPARE(selectedColumns(f), columns);
        QStringList expected;
        // The captions are derived from the same expected columns, so a caption that lags behind
        // its buttons fails here.
        for (int c : columns)
            expected << QString("%1-й канал").arg(c);
        QCOMPARE(captions(f), expected);
        QCOMPARE(t.tone->calls.size(), tones);
        for (const RecordingTone::Call &call : t.tone->calls) {
            QCOMPARE(call.durationMs, 50);
            QVERIFY(call.frequencyHz >= 0 && call.frequencyHz <= 2999);
        }
        // The data path does not follow the captions: nothing else changed.
        for (int r = 1; r <= 5; ++r)
            QVERIFY(f.inputSwitch(r)->isChecked());
        QCOMPARE(t.errors->tally().entries().size(), 0);
    }

    void tonesAreNotAllTheSame()
    {
        TestProgram t;
        InputsWindow &f = t.inputsWindow();
        f.show();
        // From the start state, selecting column 2 in row 1 moves all five rows, and going back to
        // column 1 moves two, so each round gives 7 tones and the four rounds 28.
        for (int i = 0; i < 4; ++i) {
            QTest::mouseClick(f.captionButton(1, 2), Qt::LeftButton);
            QTest::mouseClick(f.captionButton(1, 1), Qt::LeftButton);
        }
        // A lower bound that doesn't rely on the exact cascade: each of the 8 clicks changes the
        // column of row 1 and therefore of at least one more row.
        QVERIFY(t.tone->calls.size() >= 8 * 2);
        QSet<int> frequencies;
        for (const RecordingTone::Call &call : t.tone->calls)
            frequencies.insert(call.frequencyHz);
        // No particular frequency is required, only that at least two differ.
        QVERIFY(frequencies.size() > 1);
    }

    void switchesAndOk()
    {
        TestProgram t;
        InputsWindow &f = t.inputsWindow();
        f.show();
        QTest::mouseClick(f.inputSwitch(3), Qt::LeftButton);
        QVERIFY(!f.inputSwitch(3)->isChecked());
        QTest::mouseClick(f.closeButton, Qt::LeftButton);
        QVERIFY(f.isHidden());
        QVERIFY(!f.inputSwitch(3)->isChecked()); // stays off while hidden
        // Neither a switch nor the close button sounds a tone; those belong to the grid.
        QVERIFY(t.tone->calls.isEmpty());
    }
};

ORTAVIX_TEST(InputsWindowTest)
#include "inputs_window_test.moc"
