/*
 * Turns one log line, or the outcome of reading a file, into the text the history window shows.
 * Both functions work from their arguments alone and keep nothing between calls.
 */
#include "history/history_readout.h"

#include "core/number_text.h"

QString historyReadoutText(const DayPoint &point, const QLocale &locale)
{
    QString text = point.time.toString(QStringLiteral("HH:mm:ss"));
    for (int k = 0; k < ChannelCount; ++k) {
        // As many decimals as the file wrote: its pattern follows the full scale.
        const int decimals = point.decimals[size_t(k)];
        // With 4 decimals the pattern is "0.0000", so 1.25 reads 1,2500 in a comma locale; with 0
        // it is "0" and no separator is left hanging.
        const QString pattern =
            decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
        text += QStringLiteral("   %1: %2")
                    .arg(k + 1)
                    .arg(formatPattern(point.volts[size_t(k)], pattern, locale));
    }
    text += QStringLiteral("   выходы:");
    for (bool on : point.outputs)
        text += on ? QStringLiteral(" 1") : QStringLiteral(" 0");
    return text;
}

QString historyStatusText(const QString &fileName, const DayRecord &record, const QString &fault)
{
    // A fault takes the whole line, since counts for a file that was not read would mislead.
    if (!fault.isEmpty())
        return fault;
    QString text = QStringLiteral("%1: прочитано строк %2, пропущено %3")
                       .arg(fileName)
                       .arg(record.points.size())
                       .arg(record.skippedLines);
    if (!record.dateNote.isEmpty())
        text += QStringLiteral("; ") + record.dateNote;
    return text;
}
