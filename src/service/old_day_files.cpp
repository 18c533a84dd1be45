/*
 * Takes a day file's date from its name alone, not from the file's timestamps, and uses it to
 * decide what is too old to keep. The removal goes through the folder's names, passes over those
 * without a date, and deletes the files that fall before the cutoff. Names are escaped for the
 * failure texts, while the list of removed names stays raw.
 */
#include "service/old_day_files.h"

#include "daylog/day_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<QDate> dayFileNameDate(const QString &name)
{
    // \A and \z, not ^ and $: "$" also matches before a final line break,
    // and a name with anything after ".txt" is not ours.
    static const QRegularExpression pattern(
        QStringLiteral("\\AДетализация_(\\d\\d)\\.(\\d\\d)\\.(\\d\\d)\\.txt(%1)?\\z")
            .arg(QRegularExpression::escape(journalPathOf(QString()))));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    // Two-digit years: the program was written this century.
    const QDate date(2000 + m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    // The pattern takes any two digits, so month 13 or 30 February gets this far; QDate finds them
    // invalid, and the name then counts as no day file.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString printableFileName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            out += c.unicode() < 0x100
                       ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                       : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QStringList removeOldDayFiles(const QDir &dir, const QDate &today, int keepDays,
                              QStringList *failed)
{
    QStringList removed;
    if (keepDays <= 0)
        return removed;
    // Today is one of the days kept: with keepDays 3 on 10 March the cutoff is 8 March, so the
    // file of 7 March goes and that of 8 March stays.
    const QDate oldestKept = today.addDays(-(keepDays - 1));
    const QStringList names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const std::optional<QDate> date = dayFileNameDate(name);
        if (!date || *date >= oldestKept)
            continue;
        const QString path = dir.filePath(name);
        const QFileInfo info(path);
        // Removing a link removes only the link, but it is not ours either.
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile file(path);
        // A failure does not end the loop; with failed null it is passed over silently.
        if (file.remove())
            removed << name;
        else if (failed)
            *failed << QStringLiteral("%1: %2").arg(printableFileName(name), file.errorString());
    }
    return removed;
}
