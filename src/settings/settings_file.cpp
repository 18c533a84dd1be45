/*
 * Moves the settings record between memory and one file in the working directory. Reading hands
 * the file's bytes to SettingsRecord::decode; saving starts from a fresh record that the sections
 * fill in turn, then encodes it and replaces the file. Failures to open or replace the file leave
 * as AppError with the absolute path in the message.
 */
#include "settings/settings_file.h"

#include "core/app_error.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"
#include "settings/settings_section.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString shownPath()
{
    return QDir::toNativeSeparators(QFileInfo(SettingsFileName).absoluteFilePath());
}

[[noreturn]] void cannotOpen(const QString &reason)
{
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(shownPath(), reason));
}

[[noreturn]] void cannotCreate(const QString &reason)
{
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(shownPath(), reason));
}

} // namespace

std::optional<SettingsRecord> readSettingsRecord()
{
    if (!QFileInfo::exists(SettingsFileName))
        return std::nullopt;
    QFile file(SettingsFileName);
    QString error;
    if (!openRegularFile(file, QIODevice::ReadOnly, error))
        cannotOpen(error);
    QByteArray bytes(SettingsRecord::Size, '\0');
    qint64 got = 0;
    // A read may return fewer bytes than asked, so it repeats until the record is full or read
    // gives 0 at the end of the file; a short file is no error.
    while (got < SettingsRecord::Size) {
        const qint64 n = file.read(bytes.data() + got, SettingsRecord::Size - got);
        if (n < 0)
            cannotOpen(file.errorString());
        if (n == 0)
            break;
        got += n;
    }
    return SettingsRecord::decode(bytes.left(got));
}

void writeSettingsRecord(const SettingsRecord &record)
{
    const QByteArray bytes = record.encode();
    // A link is followed to its file; a FIFO, socket or device is refused.
    QString error;
    if (!replaceFileWhole(SettingsFileName, bytes, error))
        cannotCreate(error);
}

void removeStaleSettingsTemporaries()
{
    // Escaped because the name goes into a pattern, where its dot would match any character.
    removeStaleSaveTemporaries(QString(), QRegularExpression::escape(SettingsFileName));
}

void saveSettingsOf(const std::vector<SettingsSection *> &sections)
{
    SettingsRecord record;
    for (const SettingsSection *section : sections)
        section->gatherSettings(record);
    writeSettingsRecord(record);
}
