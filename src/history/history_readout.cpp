#include "history/history_readout.h"

#include "core/number_text.h"

QString historyReadoutText(const DayPoint &point, const QLocale &locale)
{
    QString text = point.time.toString(QStringLiteral("HH:mm:ss"));
    for (int k = 0; k < ChannelCount; ++k)
        text += QStringLiteral("   %1: %2")
                    .arg(k + 1)
                    .arg(formatPattern(point.volts[k], QStringLiteral("0.0000"), locale));
    text += QStringLiteral("   выходы:");
    for (bool on : point.outputs)
        text += on ? QStringLiteral(" 1") : QStringLiteral(" 0");
    return text;
}

QString historyStatusText(const QString &fileName, const DayRecord &record, const QString &fault)
{
    if (!fault.isEmpty())
        return fault;
    return QStringLiteral("%1: прочитано строк %2, пропущено %3")
        .arg(fileName)
        .arg(record.points.size())
        .arg(record.skippedLines);
}
