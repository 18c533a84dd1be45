#include "app/csv_command.h"

#include "daylog/day_csv.h"
#include "daylog/day_file_reader.h"

#include <cstdio>

int runCsvCommand(const QString &dayFilePath)
{
    DayRecord record;
    QString error;
    if (!loadDayFile(dayFilePath, record, &error)) {
        std::fprintf(stderr, "ortavix: %s\n", error.toUtf8().constData());
        return 1;
    }
    const QByteArray csv = dayCsv(record);
    if (std::fwrite(csv.constData(), 1, size_t(csv.size()), stdout) != size_t(csv.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ortavix: не удалось вывести CSV\n");
        return 1;
    }
    return 0;
}
