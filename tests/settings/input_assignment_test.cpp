/*
 * Checks how InputAssignment keeps five rows on five different columns. Selecting a column that
 * another row holds pushes that row to the next column, with 5 wrapping to 1, and the push goes on
 * until it reaches the column the first row left. select() returns these moves in order as {row,
 * column} steps, and column() gives the resulting state, so both are compared.
 */
#include "settings/input_assignment.h"
#include "support/test_registry.h"

#include <QTest>

using Steps = QVector<InputAssignment::Step>;
using Columns = QVector<int>;

namespace {
Columns columns(const InputAssignment &a)
{
    // Rows count from 1 but the list from 0: entry 0 is row 1.
    Columns c;
    for (int r = 1; r <= 5; ++r)
        c.append(a.column(r));
    return c;
}
} // namespace

class InputAssignmentTest : public QObject
{
    Q_OBJECT
private slots:
    void cascadeFromStart_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<Columns>("after");
        // clang-format off
        QTest::newRow("row 1 to column 2")
            << 1 << 2 << Steps{{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}} << Columns{2, 3, 4, 5, 1};
        QTest::newRow("row 5 to column 1")
            << 5 << 1 << Steps{{5, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}} << Columns{2, 3, 4, 5, 1};
        // Row 2 leaves column 2 and takes 4; row 4 goes on to 5, row 5 wraps to 1, and row 1 moves
        // to the free 2. Row 3 is never hit and keeps 3.
        QTest::newRow("row 2 to column 4: rows 4 and 5 move, wrapping to the freed 2")
            << 2 << 4 << Steps{{2, 4}, {4, 5}, {5, 1}, {1, 2}} << Columns{2, 4, 3, 5, 1};
        QTest::newRow("row 4 to column 3: one neighbour")
            << 4 << 3 << Steps{{4, 3}, {3, 4}} << Columns{1, 2, 4, 3, 5};
        QTest::newRow("row 3 to column 4: all the way round")
            << 3 << 4 << Steps{{3, 4}, {4, 5}, {5, 1}, {1, 2}, {2, 3}} << Columns{2, 3, 4, 5, 1};
        QTest::newRow("already selected: nothing") << 3 << 3 << Steps{} << Columns{1, 2, 3, 4, 5};
        // clang-format on
    }
    void cascadeFromStart()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(Steps, steps);
        QFETCH(Columns, after);
        InputAssignment a;
        QCOMPARE(a.select(row, column), steps);
        QCOMPARE(columns(a), after);
    }

    // Whatever is selected, every column stays used exactly once.
    void staysAPermutation()
    {
        InputAssignment a;
        for (int i = 0; i < 200; ++i) {
            const int row = 1 + (i * 7) % 5;
            // The i / 5 term shifts the column by one after every five picks, so each run of 25
            // picks covers all 25 row and column pairs. For i = 6 this is row 3, column 5.
            const int column = 1 + (i * 3 + i / 5) % 5;
            // Must be read before select(), since it decides whether any steps are expected.
            const int before = a.column(row);
            const Steps steps = a.select(row, column);
            QCOMPARE(a.column(row), column);
            QCOMPARE(steps.isEmpty(), before == column);
            Columns sorted = columns(a);
            std::sort(sorted.begin(), sorted.end());
            QCOMPARE(sorted, (Columns{1, 2, 3, 4, 5}));
        }
    }
};

ORTAVIX_TEST(InputAssignmentTest)
#include "input_assignment_test.moc"
