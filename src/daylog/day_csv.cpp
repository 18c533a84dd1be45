/*
 * Builds CSV text from a day record in memory; header and rows take their columns from the same
 * channel and output counts, so both must change together.
 */
#include "daylog/day_csv.h"

#include <QLocale>

#include <algorithm>

QByteArray dayCsvHeader()
{
    QByteArray out = "time";
    for (int k = 1; k <= ChannelCount; ++k)
        out += ",ch" + QByteArray::number(k);
    for (int n = 1; n <= OutputCount; ++n)
        out += ",out" + QByteArray::number(n);
    return out + '\n';
}

QByteArray dayCsvRow(const QDate &date, const DayPoint &p)
{
    // A locale with a decimal comma would split one value into two columns.
    const QLocale c = QLocale::c();
    QString row = date.toString(Qt::ISODate) + QLatin1Char('T') + p.time.toString(Qt::ISODate);
    // Plain decimals, never an exponent (-0.0001, not -1e-04), and 0 for
    // a "-0.0000" of the file.
    for (double v : p.volts)
        row += QLatin1Char(',') + c.toString(v == 0 ? 0.0 : v, 'f', QLocale::FloatingPointShortest);
    for (bool on : p.outputs)
        row += on ? QLatin1String(",1") : QLatin1String(",0");
    return row.toUtf8() + '\n';
}

QByteArray dayCsv(const DayRecord &record, qsizetype from, qsizetype to)
{
    const qsizetype count = qsizetype(record.points.size());
    // With 10 points, from 8 and to 20 give rows 8 and 9; an empty range leaves only the header.
    const qsizetype end = to < 0 ? count : std::min(to, count);
    QByteArray out = dayCsvHeader();
    for (qsizetype i = std::max<qsizetype>(from, 0); i < end; ++i)
        out += dayCsvRow(record.date, record.points[size_t(i)]);
    return out;
}
