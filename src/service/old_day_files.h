#pragma once

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>
#include <optional>

// The date a day file's name gives ("Детализация_12.31.07.txt", month first),
// its journal's too; none for any other name.
std::optional<QDate> dayFileNameDate(const QString &name);

// Removes from dir the day files and journals dated before the keepDays days
// that end today; keepDays 0 keeps all. Only regular files under exactly
// those names go: never a link, a folder or a look-alike, and never a file
// dated after today (a clock set back). The names removed; *failed, those
// that could not be, with the reason.
QStringList removeOldDayFiles(const QDir &dir, const QDate &today, int keepDays,
                              QStringList *failed);
