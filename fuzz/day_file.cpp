// A day's detail file with any bytes in it, read back as the history reads
// it: never a crash, and whatever is read holds together.
#include "fuzz_support.h"

#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    // Under a day's name, and under a name that leaves the date to the header.
    for (const QString &name : {detailFileName(QDate(2026, 12, 15)), QStringLiteral("copy.txt")}) {
        QString error;
        const DayRecord record = readDayFile(bytes, name, &error);
        if (!error.isEmpty()) {
            FUZZ_CHECK(record.points.empty() && record.runStarts.empty());
            continue;
        }
        FUZZ_CHECK(record.date.isValid() || record.points.empty());
        FUZZ_CHECK(record.skippedLines >= 0);
        qsizetype last = 0;
        for (qsizetype start : record.runStarts) {
            FUZZ_CHECK(start > last && start < qsizetype(record.points.size()));
            last = start;
        }
        for (const DayPoint &p : record.points) {
            FUZZ_CHECK(record.date.isValid() && p.time.isValid());
            for (double v : p.volts)
                FUZZ_CHECK(std::isfinite(v));
        }
    }
    return 0;
}
