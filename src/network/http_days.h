#pragma once

#include "daylog/day_file_pieces.h"
#include "network/http_reply.h"
#include "network/http_request.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// A day and a stretch of it from a request's query: "date=YYYY-MM-DD" (today
// without it), "from" and "to" as HH:MM or HH:MM:SS. The file is chosen by
// the date alone; nothing of the request becomes a path.
struct DaySpanQuery {
    QDate date;
    std::optional<QTime> from, to;
};
std::optional<DaySpanQuery> parseDaySpanQuery(const HttpQuery &query, const QDate &today,
                                              QString &error);

// The picture's size from "width" and "height", within these bounds.
struct ChartSize {
    int width = 800;
    int height = 300;
    static constexpr int MinWidth = 200, MaxWidth = 2000, MinHeight = 150, MaxHeight = 800;
};
std::optional<ChartSize> parseChartSize(const HttpQuery &query, QString &error);

// The days whose files lie in the directory as regular files (a link is not
// served), oldest first.
QList<QDate> dayFilesIn(const QString &directory);
QByteArray dayListJson(const QList<QDate> &days);

// The day's file as `ortavix --csv` writes it, rows of the span only, made
// a piece at a time as the client takes them: one piece of the file and its
// rows are all it holds. The rows come in the order they were logged.
class DayCsvStream
{
public:
    // False, with failure the reply to send instead (404 without such a file),
    // when it cannot be read.
    bool open(const QString &directory, const DaySpanQuery &query, HttpReply &failure);
    // Up to `most` bytes more into `to`; 0 at the end, -1 when reading failed.
    qsizetype read(char *to, qsizetype most);
    QByteArray fileName() const; // "ortavix-YYYY-MM-DD.csv"

private:
    DaySpanQuery m_query;
    DayFilePieces m_pieces;
    std::vector<DayFilePieces::Point> m_points;
    QByteArray m_out;
    qsizetype m_sent = 0; // of m_out
};

// The history window's picture of the span: without one, the last ten
// minutes up to `now` for today, the whole day for another. Runs on a
// worker thread.
HttpReply chartReply(const QString &directory, const DaySpanQuery &query, ChartSize size,
                     const QDateTime &now);
