#include "settings/settings_file.h"

#include "core/app_error.h"
#include "platform/regular_file.h"
#include "platform/stale_temporaries.h"
#include "settings/settings_section.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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
    // A save renames its new file over the name, which would put a file in
    // place of a FIFO, socket or device; a link is followed to its file.
    QString error;
    if (!replaceableAsFile(SettingsFileName, error))
        cannotCreate(error);
    QSaveFile file(SettingsFileName);
    // Unbuffered, so that a short write shows here: a buffered QSaveFile
    // learns of it only in commit(), which then renames a cut file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotCreate(file.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        // A short write is retried; the retry reports why the disk refused.
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            cannotCreate(reason);
        }
        done += n;
    }
    if (!file.commit())
        cannotCreate(file.errorString());
}

void removeStaleSettingsTemporaries()
{
    removeStaleSaveTemporaries(QString(), QRegularExpression::escape(SettingsFileName));
}

void saveSettingsOf(const std::vector<SettingsSection *> &sections)
{
    SettingsRecord record;
    for (const SettingsSection *section : sections)
        section->gatherSettings(record);
    writeSettingsRecord(record);
}
