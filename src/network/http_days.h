#pragma once

#include "network/http_reply.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QUrlQuery>
#include <optional>

// A day and a stretch of it from a request's query: "date=YYYY-MM-DD" (today
// without it), "from" and "to" as HH:MM or HH:MM:SS. The file is chosen by
// the date alone; nothing of the request becomes a path.
struct DaySpanQuery {
    QDate date;
    std::optional<QTime> from, to;
};
std::optional<DaySpanQuery> parseDaySpanQuery(const QUrlQuery &query, const QDate &today,
                                              QString &error);

// The picture's size from "width" and "height", within these bounds.
struct ChartSize {
    int width = 800;
    int height = 300;
    static constexpr int MinWidth = 200, MaxWidth = 2000, MinHeight = 150, MaxHeight = 1200;
};
std::optional<ChartSize> parseChartSize(const QUrlQuery &query, QString &error);

// The days whose files lie in the directory as regular files (a link is not
// served), oldest first.
QList<QDate> dayFilesIn(const QString &directory);
QByteArray dayListJson(const QList<QDate> &days);

// The day's file as `ortavix --csv` writes it, rows of the span only; 404
// without such a file. Runs on a worker thread.
HttpReply dayCsvReply(const QString &directory, const DaySpanQuery &query);

// The history window's picture of the span: without one, the last ten
// minutes up to `now` for today, the whole day for another. Runs on a
// worker thread.
HttpReply chartReply(const QString &directory, const DaySpanQuery &query, ChartSize size,
                     const QDateTime &now);
