// A day's detail file with any bytes in it, read back and drawn as the
// history reads and draws it: never a crash, and whatever is read holds
// together: points in time order, the scale of any span a real range.
#include "fuzz_support.h"

#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "history/day_series.h"
#include "history/history_picture.h"

#include <QImage>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, true); // the drawing needs fonts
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
        for (size_t i = 0; i < record.points.size(); ++i) {
            const DayPoint &p = record.points[i];
            FUZZ_CHECK(record.date.isValid() && p.time.isValid());
            FUZZ_CHECK(i == 0 || record.points[i - 1].time <= p.time);
            for (double v : p.volts)
                FUZZ_CHECK(std::isfinite(v));
        }

        // Drawn over the whole day and over a short span around its first
        // line, on a small picture.
        const DaySeries series(record);
        FUZZ_CHECK(series.range.low < series.range.high);
        static QImage picture(QSize(160, 140), QImage::Format_RGB32);
        const HistoryLayout layout(picture.size());
        TimeSpan spans[2] = {TimeSpan::wholeDay(), TimeSpan::wholeDay()};
        if (!record.points.empty()) {
            const double t = secondsOfDay(record.points.front());
            spans[1] = TimeSpan::between(t - 3, t + 4);
        }
        for (const TimeSpan &span : spans) {
            const VoltRange volts = voltRangeIn(series, span, {true, true, true, true, true});
            FUZZ_CHECK(volts.low < volts.high);
            for (const TraceSegments &trace : traceSegments(series, span, volts, layout))
                for (const ColumnSpan &c : trace.spans)
                    FUZZ_CHECK(c.x >= layout.plot.left() && c.x <= layout.plot.right() &&
                               c.top <= c.bottom);
            HistoryView view;
            view.span = span;
            view.volts = volts;
            view.date = record.date;
            drawHistory(picture, series, view, HistoryStyle{});
        }
    }
    return 0;
}
