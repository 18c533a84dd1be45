/*
 * Deletes temporary files left by interrupted saves, first in the given directory and then beside
 * the targets of matching links there. Both passes share one cutoff time and go through
 * removeMatching.
 */
#include "platform/stale_temporaries.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QRegularExpression temporaryOf(const QString &names)
{
    // The group keeps alternatives together: for "a|b" both "a.QwErTy" and "b.QwErTy" match whole,
    // but plain "a" does not.
    return QRegularExpression(QStringLiteral("\\A(?:%1)\\.[A-Za-z]{6}\\z").arg(names));
}

void removeMatching(const QDir &dir, const QRegularExpression &pattern, const QDateTime &before)
{
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &entry : entries) {
        if (!pattern.match(entry.fileName()).hasMatch())
            continue;
        // Looked at again just before: the listing may be old.
        const QFileInfo now(entry.absoluteFilePath());
        if (now.isFile() && !now.isSymLink() && now.lastModified() <= before)
            QFile::remove(now.absoluteFilePath());
    }
}

// Where a save of the name writes: the end of its chain of links.
QFileInfo savedFileOf(QFileInfo info)
{
    // The limit ends a loop of links; what comes back is then still a link, which the caller
    // checks for.
    for (int depth = 0; depth < 64 && info.isSymLink(); ++depth)
        info = QFileInfo(info.symLinkTarget());
    return info;
}

} // namespace

void removeStaleSaveTemporaries(const QString &dir, const QString &ownNames,
                                std::chrono::seconds minAge)
{
    const QDir here(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-minAge.count());
    removeMatching(here, temporaryOf(ownNames), before);

    const QRegularExpression own(QStringLiteral("\\A(?:%1)\\z").arg(ownNames));
    // QDir::System keeps dangling links in the listing; their target may be gone while its
    // temporary remains.
    const QFileInfoList links = here.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QFileInfo &link : links) {
        if (!link.isSymLink() || !own.match(link.fileName()).hasMatch())
            continue;
        const QFileInfo target = savedFileOf(link);
        if (target.isSymLink())
            continue; // a loop or too long a chain: nothing is saved there
        // The target's name is literal text, so it is escaped: the dot in "day.txt" must not match
        // any character.
        removeMatching(target.absoluteDir(),
                       temporaryOf(QRegularExpression::escape(target.fileName())), before);
    }
}
