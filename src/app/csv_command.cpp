#include "app/csv_command.h"

#include "daylog/day_csv.h"
#include "daylog/day_file_reader.h"

#include <QFileInfo>

#include <cstdio>

namespace {

void say(const QString &text)
{
    std::fprintf(stderr, "ortavix: %s\n", text.toUtf8().constData());
}

} // namespace

int runCsvCommand(const QString &dayFilePath)
{
    DayRecord record;
    QString error;
    if (!loadDayFile(dayFilePath, record, &error)) {
        say(error);
        return 1;
    }
    // The rows carry the header's day; a name that says otherwise is said once.
    if (!record.dateNote.isEmpty())
        say(QStringLiteral("%1: %2").arg(QFileInfo(dayFilePath).absoluteFilePath(),
                                         record.dateNote));
    const QByteArray csv = dayCsv(record);
    if (std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout) != size_t(csv.size()) ||
        std::fflush(stdout) != 0) {
        say(QStringLiteral("не удалось вывести CSV файла %1")
                .arg(QFileInfo(dayFilePath).absoluteFilePath()));
        return 1;
    }
    // Rows a script expected and did not get are said, not only left out.
    if (record.skippedLines > 0)
        say(QStringLiteral("%1: пропущено строк, которые не удалось разобрать: %2")
                .arg(QFileInfo(dayFilePath).absoluteFilePath())
                .arg(record.skippedLines));
    return 0;
}
