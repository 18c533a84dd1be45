/*
 * Answers requests about logged days with a list of dates, CSV rows or a PNG chart. The query
 * parsers give typed values or an error text, and the files are then looked up by date through
 * dayFilePath. CSV is streamed: open() must succeed before read(), which makes the rows of one
 * piece and hands out their bytes over as many calls as needed. The chart needs the whole day at
 * once, so readDay collects and sorts it, TimeSpan sets the visible stretch, and large buffers are
 * dropped before later ones are made.
 */
#include "network/http_days.h"

#include "daylog/day_csv.h"
#include "daylog/day_file_reader.h"
#include "daylog/detail_log_text.h"
#include "history/history_picture.h"
#include "history/time_span.h"
#include "platform/freed_memory.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cstring>

#include <sys/stat.h>

namespace {

std::optional<QTime> parseClock(const QString &text)
{
    static const QRegularExpression form(QStringLiteral(R"(^\d\d:\d\d(:\d\d)?$)"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QTime t = QTime::fromString(text, text.size() == 5 ? QStringLiteral("HH:mm")
                                                             : QStringLiteral("HH:mm:ss"));
    // 25:00 fits the form, but there is no such time.
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

// The day's file in the directory, only when it is a regular file itself:
// lstat, so a link placed there pointing elsewhere is not followed.
std::optional<QString> dayFilePath(const QString &directory, const QDate &date)
{
    const QString path =
        QDir(directory.isEmpty() ? QStringLiteral(".") : directory).filePath(detailFileName(date));
    struct stat st {
    };
    // A missing file, a directory and a link all end the same way; readDay and DayCsvStream::open
    // answer them with 404.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return path;
}

// The day's points in time order, read a piece at a time: a whole day read
// at once as text would hold the file several times over.
std::optional<DayRecord> readDay(const QString &directory, const QDate &date, HttpReply &failure)
{
    const std::optional<QString> path = dayFilePath(directory, date);
    if (!path) {
        failure = HttpReply::text(404, "no day file for " + date.toString(Qt::ISODate).toUtf8());
        return std::nullopt;
    }
    DayFilePieces pieces;
    QString error;
    if (!pieces.open(*path, error)) {
        failure = HttpReply::text(500, "the day file cannot be read");
        return std::nullopt;
    }
    DayRecord record;
    record.date = date;
    std::vector<DayFilePieces::Point> points;
    // One flag for each point, kept beside record.points so that the flags can move with their
    // points when the day is sorted. Run starts are indexes and can be worked out just after that.
    std::vector<bool> startsRun;
    // Room made once: grown by doubling, a day's points would be held up to three times over.
    record.points.reserve(size_t(pieces.pointsGuess()));
    startsRun.reserve(size_t(pieces.pointsGuess()));
    while (pieces.next(points))
        for (const DayFilePieces::Point &p : points) {
            record.points.push_back(p.point);
            startsRun.push_back(p.startsRun);
        }
    // An error ends the loop above just as the end of the file does; this check keeps half a day
    // from passing as a whole one.
    if (pieces.failed()) {
        failure = HttpReply::text(500, "the day file cannot be read");
        return std::nullopt;
    }
    // A clock set back logs earlier times after later ones; the chart goes by
    // the time of day.
    std::vector<size_t> order(record.points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto earlier = [&](size_t a, size_t b) {
        return record.points[a].time < record.points[b].time;
    };
    // A day already in order skips the second copy of its points.
    if (!std::is_sorted(order.begin(), order.end(), earlier)) {
        // Stable, so points with equal times stay in logged order: times 10, 12, 11, 12 give the
        // indexes 0, 2, 1, 3.
        std::stable_sort(order.begin(), order.end(), earlier);
        std::vector<DayPoint> sorted;
        std::vector<bool> sortedStarts;
        sorted.reserve(order.size());
        for (size_t i : order) {
            sorted.push_back(record.points[i]);
            sortedStarts.push_back(startsRun[i]);
        }
        record.points = std::move(sorted);
        startsRun = std::move(sortedStarts);
    }
    // The first point begins a run anyway and is not listed: flags 1, 0, 0, 1 give the single
    // start 3.
    for (size_t i = 1; i < startsRun.size(); ++i)
        if (startsRun[i])
            record.runStarts.push_back(qsizetype(i));
    return record;
}

double seconds(const QTime &t)
{
    return t.msecsSinceStartOfDay() / 1000.0;
}

} // namespace

std::optional<DaySpanQuery> parseDaySpanQuery(const HttpQuery &query, const QDate &today,
                                              QString &error)
{
    static const QRegularExpression dateForm(QStringLiteral(R"(^\d{4}-\d\d-\d\d$)"));
    DaySpanQuery out;
    out.date = today;
    if (query.contains(QStringLiteral("date"))) {
        const QString text = query.value(QStringLiteral("date"));
        // The form admits one spelling only; 30 February fits it and is then refused as an invalid
        // date.
        out.date = dateForm.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
        if (!out.date.isValid()) {
            error = QStringLiteral("bad date: YYYY-MM-DD expected");
            return std::nullopt;
        }
    }
    // Either end may come alone. One left unset stays open, and the CSV and the chart then run to
    // that edge of the day.
    for (const char *name : {"from", "to"}) {
        const QString key = QString::fromLatin1(name);
        if (!query.contains(key))
            continue;
        const std::optional<QTime> t = parseClock(query.value(key));
        if (!t) {
            error = QStringLiteral("bad %1: HH:MM or HH:MM:SS expected").arg(key);
            return std::nullopt;
        }
        (key == QLatin1String("from") ? out.from : out.to) = t;
    }
    // Equal times are refused as well: the CSV leaves the end out, so such a span could hold no
    // row.
    if (out.from && out.to && *out.from >= *out.to) {
        error = QStringLiteral("bad span: from must be before to");
        return std::nullopt;
    }
    return out;
}

std::optional<ChartSize> parseChartSize(const HttpQuery &query, QString &error)
{
    ChartSize size;
    const auto take = [&](const char *name, int &value, int low, int high) {
        const QString key = QString::fromLatin1(name);
        // A missing key counts as success and keeps the default size.
        if (!query.contains(key))
            return true;
        bool ok = false;
        const QString text = query.value(key);
        value = text.toInt(&ok);
        // toInt() would accept a leading plus, so that is refused separately. A width of 199 fails
        // with "bad width: 200..2000 expected".
        if (ok && !text.startsWith(u'+') && value >= low && value <= high)
            return true;
        error = QStringLiteral("bad %1: %2..%3 expected").arg(key).arg(low).arg(high);
        return false;
    };
    if (!take("width", size.width, ChartSize::MinWidth, ChartSize::MaxWidth) ||
        !take("height", size.height, ChartSize::MinHeight, ChartSize::MaxHeight))
        return std::nullopt;
    return size;
}

QList<QDate> dayFilesIn(const QString &directory)
{
    QList<QDate> days;
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QRegularExpression pattern(detailFileNamePattern());
    for (const QString &name : dir.entryList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QDate date = dayFileDate(name);
        // dayFilePath builds the name again from the date, so a listed day is one that a request
        // by date can find.
        if (date.isValid() && dayFilePath(directory, date))
            days << date;
    }
    std::sort(days.begin(), days.end());
    // Two names may give the same date, and unique() drops neighbours only, so the sort has to
    // come first.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

QByteArray dayListJson(const QList<QDate> &days)
{
    QJsonArray list;
    for (const QDate &d : days)
        list.append(d.toString(Qt::ISODate));
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

bool DayCsvStream::open(const QString &directory, const DaySpanQuery &query, HttpReply &failure)
{
    m_query = query;
    const std::optional<QString> path = dayFilePath(directory, query.date);
    if (!path) {
        failure =
            HttpReply::text(404, "no day file for " + query.date.toString(Qt::ISODate).toUtf8());
        return false;
    }
    QString error;
    if (!m_pieces.open(*path, error)) {
        failure = HttpReply::text(500, "the day file cannot be read");
        return false;
    }
    // The header waits in m_out like rows do, so the first read() sends it even when no row falls
    // inside the span.
    m_out = dayCsvHeader();
    return true;
}

QByteArray DayCsvStream::fileName() const
{
    return "ortavix-" + m_query.date.toString(Qt::ISODate).toUtf8() + ".csv";
}

qsizetype DayCsvStream::read(char *to, qsizetype most)
{
    // A piece may have no row in the span. The loop then takes the next one, since returning 0
    // would tell the caller that the data had ended.
    while (m_sent == m_out.size()) {
        m_out.clear();
        m_sent = 0;
        if (!m_pieces.next(m_points))
            return m_pieces.failed() ? -1 : 0;
        for (const DayFilePieces::Point &p : m_points) {
            // A row past the end is skipped and reading goes on: after a clock was set back, times
            // inside the span may still follow.
            const QTime &t = p.point.time;
            // A span's end is left out: 10:00 to 10:05 gives five minutes of lines.
            if ((m_query.from && t < *m_query.from) || (m_query.to && t >= *m_query.to))
                continue;
            m_out += dayCsvRow(m_query.date, p.point);
        }
    }
    // What does not fit stays in m_out for the next call: 5000 bytes with `most` at 2048 go out as
    // 2048, 2048 and 904. `most` must be above 0, or the result looks like the end.
    const qsizetype n = std::min(most, m_out.size() - m_sent);
    std::memcpy(to, m_out.constData() + m_sent, size_t(n));
    m_sent += n;
    return n;
}

HttpReply chartReply(const QString &directory, const DaySpanQuery &query, ChartSize size,
                     const QDateTime &now)
{
    HttpReply reply;
    // On failure readDay has already filled reply with the status and text to send.
    std::optional<DayRecord> record = readDay(directory, query.date, reply);
    if (!record)
        return reply;
    TimeSpan span = TimeSpan::wholeDay();
    if (query.from || query.to) {
        span = TimeSpan::between(query.from ? seconds(*query.from) : 0.0,
                                 query.to ? seconds(*query.to) : TimeSpan::DaySeconds);
    } else if (query.date == now.date()) {
        const double end = seconds(now.time());
        // At 00:05 the start is held at midnight, so the chart shows five minutes.
        span = TimeSpan::between(std::max(0.0, end - 600), end);
    }
    QImage picture(size.width, size.height, QImage::Format_RGB32);
    {
        const DaySeries series(*record);
        // Gone before the picture is made: a day's points and its picture would
        // otherwise be held at once.
        const QDate date = record->date;
        // The series is drawn after this, so it must not refer to the record's points.
        record.reset();
        returnFreedMemory();
        HistoryView view;
        view.span = span;
        view.date = date;
        view.volts = voltRangeIn(series, span, view.shown);
        // Widths of 449, 599 and 600 give text of 9, 10 and 12 pixels.
        HistoryStyle style;
        // A phone's narrow picture keeps the whole legend.
        style.font.setPixelSize(size.width < 450 ? 9 : size.width < 600 ? 10 : 12);
        drawHistory(picture, series, view, style);
    }
    // Nor the series and the picture's compressed bytes.
    returnFreedMemory();
    // The buffer writes straight into the reply's body, so the PNG is not held a second time.
    QBuffer png(&reply.body);
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG", 1); // fast: the page asks every few seconds
    reply.contentType = "image/png";
    return reply;
}
