/*
 * Turns dates, the full-scale value and ready field strings into the log's fixed texts. The
 * functions keep no state and touch no disk, so call order does not matter. The header ends with
 * the separator function's own line, so a fresh file closes with the same text as a finished run.
 */
#include "daylog/detail_log_text.h"

namespace {

QString tildes(int n)
{
    return QString(n, QLatin1Char('~'));
}

// Two is a minimum width: 7 gives "07", but 2007 would stay four digits, hence the % 100 on years.
QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString detailFileName(const QDate &date)
{
    return QStringLiteral("Детализация_%1.%2.%3.txt")
        .arg(twoDigits(date.month()), twoDigits(date.day()), twoDigits(date.year() % 100));
}

QString detailFileNamePattern()
{
    return QStringLiteral("Детализация_\\d\\d\\.\\d\\d\\.\\d\\d\\.txt");
}

QStringList detailHeaderLines(const QDate &date)
{
    // 9 + 1 + 67 = 77 characters, the separator's width.
    const QString rule = tildes(9) + QLatin1Char('|') + tildes(67);
    const QString day =
        QStringLiteral("%1.%2.%3")
            .arg(twoDigits(date.day()), twoDigits(date.month()), twoDigits(date.year() % 100));
    return {
        QStringLiteral(
            " Внимание! Разверните на весь экран и выберите шрифт Courier, размер 12      "),
        rule,
        day + QStringLiteral(" |") + tildes(13) +
            QStringLiteral(" Детализация показаний программы Ortavix ") + tildes(13),
        rule,
        QStringLiteral(
            "  Время  |  Кан1  |  Кан2  |  Кан3  |  Кан4  |  Кан5  |В1 |В2 |В3 |В4 |В5 |В6"),
        QStringLiteral(
            "~~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~~~~~~|~~~|~~~|~~~|~~~|~~~|~~"),
        detailSeparatorLine(),
    };
}

QString detailSeparatorLine()
{
    return tildes(77);
}

QString detailNumberPattern(int fullScale)
{
    if (fullScale > 99)
        return QStringLiteral("000.00");
    // 99 still lands here; 100 took the branch above.
    if (fullScale > 9)
        return QStringLiteral("00.000");
    return QStringLiteral("0.0000");
}

QString detailDataLine(const QStringList &fields)
{
    return fields.join(QStringLiteral(" | "));
}
