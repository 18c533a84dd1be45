#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"

#include <QVector>

// Which channel caption each of the five input rows shows. The rows always
// hold five different columns: diagonal at start, and every selection moves
// the rows it collides with.
class InputAssignment
{
public:
    struct Step {
        int row = 0;
        int column = 0;
        friend bool operator==(const Step &, const Step &) = default;
    };

    InputAssignment();
    int column(int row) const { return m_column[row]; }

    // Selects column c in row r. Each other row holding c, in increasing row
    // order, moves to c + 1 (5 wraps to 1) and cascades the same way at once.
    // Returns every selection made, in order; none when row r already had c.
    QVector<Step> select(int row, int column);

private:
    void selectCascading(int row, int column, QVector<Step> &steps);
    OneBased<int, ChannelCount> m_column;
};
