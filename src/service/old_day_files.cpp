#include "service/old_day_files.h"

#include "daylog/day_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

std::optional<QDate> dayFileNameDate(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Детализация_(\\d\\d)\\.(\\d\\d)\\.(\\d\\d)\\.txt(%1)?$")
            .arg(QRegularExpression::escape(journalPathOf(QString()))));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    // Two-digit years: the program was written this century.
    const QDate date(2000 + m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QStringList removeOldDayFiles(const QDir &dir, const QDate &today, int keepDays,
                              QStringList *failed)
{
    QStringList removed;
    if (keepDays <= 0)
        return removed;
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
        if (file.remove())
            removed << name;
        else if (failed)
            *failed << QStringLiteral("%1: %2").arg(name, file.errorString());
    }
    return removed;
}
