#pragma once

#include "daylog/day_file_reader.h"

#include <QByteArray>

// A day's points as CSV for spreadsheets and scripts: UTF-8, the header
// "time,ch1,…,ch5,out1,…,out6", then one row per point in time order with the
// time as ISO 8601 local date and time and the volts as plain decimals
// with a full stop, never an exponent. Rows
// [from, to) of the record; to < 0 runs to the end.
QByteArray dayCsv(const DayRecord &record, qsizetype from = 0, qsizetype to = -1);

// Its header line and one point's row, each with its line end; the row's
// time is on `date`.
QByteArray dayCsvHeader();
QByteArray dayCsvRow(const QDate &date, const DayPoint &point);
