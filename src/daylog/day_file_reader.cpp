#include "daylog/day_file_reader.h"

#include "core/app_error.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_writer.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "platform/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr int FieldCount = 1 + ChannelCount + OutputCount;

QDate twoDigitYearDate(int year, int month, int day)
{
    return QDate(2000 + year, month, day);
}

} // namespace

bool isDaySeparatorLine(QStringView line)
{
    const QStringView t = line.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'~'; });
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitsValue(QStringView text)
{
    int value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

// "hh:mm:ss" with whatever time separator the region had. Lines are parsed by
// hand: a day holds 86,400 of them, and a regular expression per field costs
// many times the reading of the file.
bool parseTime(QStringView text, QTime &time)
{
    const qsizetype n = text.size();
    if (n != 7 && n != 8)
        return false;
    const qsizetype h = n - 6; // one or two hour digits
    for (qsizetype i = 0; i < n; ++i) {
        const bool separator = i == h || i == h + 3;
        if (separator ? isDigit(text[i]) : !isDigit(text[i]))
            return false;
    }
    time = QTime(digitsValue(text.left(h)), digitsValue(text.mid(h + 1, 2)),
                 digitsValue(text.mid(h + 4, 2)));
    return time.isValid();
}

// A value in either decimal separator, as wide as it came out.
bool parseVolts(QStringView text, double &volts)
{
    char buffer[40];
    const qsizetype n = text.size();
    if (n == 0 || n >= qsizetype(sizeof buffer))
        return false;
    qsizetype i = 0;
    if (text[0] == u'-')
        buffer[i++] = '-';
    const qsizetype firstDigit = i;
    bool separator = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            buffer[i] = char(c.unicode());
        } else if ((c == u'.' || c == u',') && !separator && i > firstDigit && i + 1 < n) {
            separator = true;
            buffer[i] = '.';
        } else {
            return false;
        }
    }
    if (firstDigit == n)
        return false;
    const std::from_chars_result r = std::from_chars(buffer, buffer + n, volts);
    return r.ec == std::errc() && r.ptr == buffer + n && std::isfinite(volts);
}

} // namespace

bool parseDayDataLine(QStringView line, DayPoint &point)
{
    std::array<QStringView, FieldCount> fields;
    qsizetype from = 0;
    for (int f = 0; f < FieldCount; ++f) {
        const qsizetype bar = line.indexOf(u'|', from);
        if ((bar < 0) != (f == FieldCount - 1)) // twelve fields exactly
            return false;
        fields[size_t(f)] = line.mid(from, bar < 0 ? -1 : bar - from).trimmed();
        from = bar + 1;
    }
    if (!parseTime(fields[0], point.time))
        return false;
    for (int k = 0; k < ChannelCount; ++k)
        if (!parseVolts(fields[size_t(1 + k)], point.volts[size_t(k)]))
            return false;
    for (int n = 0; n < OutputCount; ++n) {
        const QStringView bit = fields[size_t(1 + ChannelCount + n)];
        if (bit != u"0" && bit != u"1")
            return false;
        point.outputs[size_t(n)] = bit == u"1";
    }
    return true;
}

namespace {

const QRegularExpression &headerDatePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d) *\\|"));
    return pattern;
}

// "dd.mm.yy |~~~ …" on the header's third line.
QDate headerDate(const QStringList &lines)
{
    if (lines.size() < 3)
        return {};
    const QRegularExpressionMatch m = headerDatePattern().match(lines.at(2));
    if (!m.hasMatch())
        return {};
    return twoDigitYearDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(),
                            m.capturedView(1).toInt());
}

bool isDayFileHeader(const QStringList &lines)
{
    if (lines.size() < DetailHeaderSize)
        return true; // a file only just made
    const QString &titles = lines.at(4);
    return headerDatePattern().match(lines.at(2)).hasMatch() ||
           (titles.contains(QStringLiteral("Время")) && titles.contains(QStringLiteral("Кан1")));
}

// The file's lines in time order, each run's start kept with its line. The
// common file is in order already and costs one look.
void sortByTime(std::vector<DayPoint> &points, std::vector<bool> &startsRun)
{
    const auto earlier = [&](size_t a, size_t b) { return points[a].time < points[b].time; };
    std::vector<size_t> order(points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (std::is_sorted(order.begin(), order.end(), earlier))
        return;
    std::stable_sort(order.begin(), order.end(), earlier);
    std::vector<DayPoint> sortedPoints;
    std::vector<bool> sortedStarts;
    sortedPoints.reserve(points.size());
    sortedStarts.reserve(points.size());
    for (size_t i : order) {
        sortedPoints.push_back(points[i]);
        sortedStarts.push_back(startsRun[i]);
    }
    points = std::move(sortedPoints);
    startsRun = std::move(sortedStarts);
}

} // namespace

QDate dayFileDate(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^") + detailFileNamePattern() +
                                            QStringLiteral("$"));
    const QString name = QFileInfo(fileName).fileName();
    if (!pattern.match(name).hasMatch())
        return {};
    // Детализация_mm.dd.yy.txt: the digits stand just before ".txt".
    const QStringView digits = QStringView(name).right(12).left(8);
    return twoDigitYearDate(digits.mid(6, 2).toInt(), digits.mid(0, 2).toInt(),
                            digits.mid(3, 2).toInt());
}

bool startsAsDayFile(QByteArrayView firstBytes, qsizetype wholeSize)
{
    const QByteArrayView head = firstBytes.first(std::min(firstBytes.size(), DayFileHeadBytes));
    QStringList lines = splitTextLines(decodeCp1251(head));
    // The head may end inside a line: that line is not looked at.
    if (head.size() < wholeSize && !lines.isEmpty())
        lines.removeLast();
    if (lines.size() < DetailHeaderSize && head.size() < wholeSize)
        return false; // longer than a header, yet no header in its first bytes
    return isDayFileHeader(lines);
}

DayRecord readDayFile(QByteArrayView bytes, const QString &fileName, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return DayRecord{};
    };
    if (!startsAsDayFile(bytes, bytes.size()))
        return fail(QStringLiteral("в начале нет заголовка файла детализации"));
    DayRecord record;
    const QStringList lines = splitTextLines(decodeCp1251(bytes));
    record.date = dayFileDate(fileName);
    if (!record.date.isValid())
        record.date = headerDate(lines);
    if (!record.date.isValid()) {
        if (lines.size() < DetailHeaderSize) // a file only just made: nothing in it yet
            return record;
        return fail(QStringLiteral("ни имя файла, ни его заголовок не называют день"));
    }

    // Newest first in the file, oldest first here.
    std::vector<bool> startsRun;
    bool separatorSeen = false;
    for (qsizetype i = lines.size() - 1; i >= DetailHeaderSize; --i) {
        const QString &line = lines.at(i);
        if (isDaySeparatorLine(line)) {
            separatorSeen = true;
            continue;
        }
        DayPoint point;
        if (!parseDayDataLine(line, point)) {
            ++record.skippedLines;
            continue;
        }
        startsRun.push_back(separatorSeen && !record.points.empty());
        separatorSeen = false;
        record.points.push_back(point);
    }
    const qsizetype parsed = qsizetype(record.points.size());
    if (record.skippedLines > 0 && record.skippedLines > 9 * parsed)
        return fail(parsed == 0 ? QStringLiteral("не разобрана ни одна строка данных")
                                : QStringLiteral("разобрано строк данных %1 из %2")
                                      .arg(parsed)
                                      .arg(parsed + record.skippedLines));
    // A clock set back writes earlier times after later ones; the chart and
    // the CSV go by the time of day.
    sortByTime(record.points, startsRun);
    for (size_t i = 1; i < startsRun.size(); ++i)
        if (startsRun[i])
            record.runStarts.push_back(qsizetype(i));
    return record;
}

bool loadDayFile(const QString &path, DayRecord &record, QString *error)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const auto cannot = [&](const QString &what, const QString &why) {
        return fail(QStringLiteral("Не удалось %1 файл %2: %3").arg(what, fullPath, why));
    };
    const FileKind kind = fileKindOf(path);
    // The first seconds of a day may be in its journal only.
    const bool journalOnly =
        kind == FileKind::Missing && fileKindOf(journalPathOf(path)) != FileKind::Missing;
    QByteArray bytes;
    if (!journalOnly) {
        if (kind == FileKind::Missing)
            return cannot(QStringLiteral("открыть"), QStringLiteral("такого файла нет"));
        QFile file(path);
        QString why;
        if (!openRegularFile(file, QIODevice::ReadOnly, why))
            return cannot(QStringLiteral("открыть"), QFileInfo(path).isReadable()
                                                         ? why
                                                         : QStringLiteral("нет прав на чтение"));
        // A foreign file is refused by its first bytes, not after reading all of it.
        bytes = file.read(DayFileHeadBytes);
        if (file.error() == QFileDevice::NoError && !startsAsDayFile(bytes, file.size()))
            return fail(QStringLiteral("Файл %1 — не файл детализации: в начале нет заголовка "
                                       "файла детализации")
                            .arg(fullPath));
        if (file.error() == QFileDevice::NoError)
            bytes += file.readAll();
        if (file.error() != QFileDevice::NoError)
            return cannot(QStringLiteral("прочитать"), file.errorString());
    }
    QString why;
    try {
        // The seconds since the file was last written whole are in its
        // journal; a journal that cannot be read only costs them.
        QStringList journal;
        QString journalError;
        if (readJournalLines(journalPathOf(path), journal, journalError) && !journal.isEmpty()) {
            DayFileUpdate update;
            update.date = dayFileDate(path);
            update.lines = journal;
            update.repairHeader = update.date.isValid();
            update.fromJournal = true;
            updateDayFile(bytes, update);
        }
        record = readDayFile(bytes, path, &why);
    } catch (const AppError &e) {
        why = e.text();
    }
    if (!why.isEmpty())
        return fail(QStringLiteral("Файл %1 — не файл детализации: %2").arg(fullPath, why));
    return true;
}
