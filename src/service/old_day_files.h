#pragma once

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>
#include <optional>

// The date a day file's name gives ("Детализация_12.31.07.txt", month first),
// its journal's too; none for any other name.
std::optional<QDate> dayFileNameDate(const QString &name);

// A file name for a line of the service's output: line breaks, other
// control characters and the backslash escaped as in C ("\n", "\x1b",
// "\\"), so that any name is told on one line and read back unchanged.
QString printableFileName(const QString &name);

// Removes from dir the day files and journals dated before the keepDays days
// that end today; keepDays 0 keeps all. Only regular files under exactly
// those names go: never a link, a folder or a look-alike, and never a file
// dated after today (a clock set back). The names removed; *failed, those
// that could not be (printable), with the reason.
QStringList removeOldDayFiles(const QDir &dir, const QDate &today, int keepDays,
                              QStringList *failed);
