/*
 * Keeps the five rows on five different columns: a selection takes its column, and the row that
 * held it is pushed on to the next.
 */
#include "settings/input_assignment.h"

InputAssignment::InputAssignment()
{
    for (int r = 1; r <= ChannelCount; ++r)
        m_column[r] = r;
}

QVector<InputAssignment::Step> InputAssignment::select(int row, int column)
{
    QVector<Step> steps;
    if (m_column[row] != column)
        selectCascading(row, column, steps);
    return steps;
}

// From the diagonal, select(1, 3) gives (1,3), (3,4), (4,5), (5,1) and stops there, because row 1
// had left column 1 before the search for collisions began.
void InputAssignment::selectCascading(int row, int column, QVector<Step> &steps)
{
    m_column[row] = column;
    steps.append({row, column});
    for (int other = 1; other <= ChannelCount; ++other) {
        if (other != row && m_column[other] == column)
            selectCascading(other, column == ChannelCount ? 1 : column + 1, steps);
    }
}
