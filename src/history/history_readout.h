#pragma once

#include "daylog/day_file_reader.h"

#include <QLocale>
#include <QString>

// The read-out of one line of the log: its time, the five voltages in the
// locale's numbers with the decimals the file gave each, and the six outputs
// as 1 (on) or 0 (off), e.g.
// "10:00:01   1: 1,2500   2: -2,5000   3: 3,0000   4: 4,0000   5: 5,0000   выходы: 1 0 0 0 0 1".
QString historyReadoutText(const DayPoint &point, const QLocale &locale = QLocale());

// The status line for a file: its name, how many lines were read and how
// many skipped, and the record's dateNote if any; or the fault when it could
// not be read.
QString historyStatusText(const QString &fileName, const DayRecord &record, const QString &fault);
