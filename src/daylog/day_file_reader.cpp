#include "daylog/day_file_reader.h"

#include "core/app_error.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"
#include "platform/regular_file.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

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

// A value in either decimal separator, as wide as it came out, and how many
// decimals it has.
bool parseVolts(QStringView text, double &volts, quint8 &decimals)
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
    decimals = 0;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            buffer[i] = char(c.unicode());
        } else if ((c == u'.' || c == u',') && !separator && i > firstDigit && i + 1 < n) {
            separator = true;
            decimals = quint8(n - i - 1);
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
        if (!parseVolts(fields[size_t(1 + k)], point.volts[size_t(k)], point.decimals[size_t(k)]))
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

// The points in time order, each run's start kept with its point. The common
// file is in order already and costs one look; otherwise the order is found
// on indexes and applied in place, so a day's points are never held twice.
void sortByTime(std::vector<DayPoint> &points, std::vector<bool> &startsRun)
{
    const auto earlier = [&](quint32 a, quint32 b) { return points[a].time < points[b].time; };
    std::vector<quint32> order(points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = quint32(i);
    if (std::is_sorted(order.begin(), order.end(), earlier))
        return;
    std::stable_sort(order.begin(), order.end(), earlier);
    // order[j] is the index of the point that belongs at j; each cycle is
    // followed once and marked done with order[j] == j.
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == i)
            continue;
        const DayPoint point = points[i];
        const bool starts = startsRun[i];
        size_t j = i;
        while (order[j] != i) {
            const size_t from = order[j];
            points[j] = points[from];
            startsRun[j] = startsRun[from];
            order[j] = quint32(j);
            j = from;
        }
        points[j] = point;
        startsRun[j] = starts;
        order[j] = quint32(j);
    }
}

// No day file's line is near this long: a longer run of bytes without a line
// end counts as a line that does not parse for every this many bytes, so that
// a foreign file without line ends is judged as soon as one with them.
constexpr qsizetype LongestLine = 4096;

// Takes a day file's lines newest first, one at a time, and builds the record.
class DayLines
{
public:
    DayLines(const QString &fileName, const QStringList &journal, qsizetype fileSize)
        : m_fileName(fileName), m_journal(journal), m_fileSize(fileSize)
    {
    }

    // False once the file is refused; why() says why.
    bool take(QStringView line, qsizetype bytes);
    // A run of bytes too long for a line.
    bool takeLongPiece(qsizetype bytes);
    // The rest of such a run, up to its line end.
    void skip(qsizetype bytes) { m_bytesTaken += bytes; }
    // The file has ended.
    bool finish();
    DayRecord &record() { return m_record; }
    const QString &why() const { return m_why; }

private:
    bool refuse(const QString &why)
    {
        m_why = why;
        m_record = DayRecord{};
        return false;
    }
    bool headerDone();
    bool takeData(QStringView line);
    bool takeJournal();
    bool judge();

    QString m_fileName;
    QStringList m_journal;
    qsizetype m_fileSize;
    qsizetype m_bytesTaken = 0;
    qsizetype m_headerBytes = 0;
    qsizetype m_fileLines = 0; // the file's lines under its header
    QStringList m_header;
    // The file's first data lines, held until the journal is set against them.
    QStringList m_top;
    bool m_journalTaken = false;
    bool m_judged = false;
    DayRecord m_record;
    // Newest first while reading: a separator stands between points[i] and
    // the older point after it.
    std::vector<bool> m_separatorBelow;
    QString m_why;
};

bool DayLines::take(QStringView line, qsizetype bytes)
{
    m_bytesTaken += bytes;
    if (m_header.size() < DetailHeaderSize) {
        m_header << line.toString();
        m_headerBytes = m_bytesTaken;
        return m_header.size() < DetailHeaderSize || headerDone();
    }
    ++m_fileLines;
    if (!m_journalTaken) {
        m_top << line.toString();
        return m_top.size() < m_journal.size() || takeJournal();
    }
    return takeData(line);
}

bool DayLines::takeLongPiece(qsizetype bytes)
{
    m_bytesTaken += bytes;
    if (m_header.size() < DetailHeaderSize)
        return refuse(QStringLiteral("в начале нет заголовка файла детализации"));
    if (!m_journalTaken && !takeJournal())
        return false;
    const qsizetype lines = std::max<qsizetype>(1, bytes / LongestLine);
    m_fileLines += lines;
    m_record.skippedLines += int(std::min<qsizetype>(lines, std::numeric_limits<int>::max()));
    return judge();
}

bool DayLines::headerDone()
{
    const QDate named = dayFileDate(m_fileName);
    const QDate headed = headerDate(m_header);
    m_record.date = headed.isValid() ? headed : named;
    if (!m_record.date.isValid())
        return refuse(QStringLiteral("ни имя файла, ни его заголовок не называют день"));
    if (named.isValid() && headed.isValid() && named != headed)
        m_record.dateNote = QStringLiteral("день взят из заголовка: %1, в имени файла %2")
                                .arg(headed.toString(QStringLiteral("dd.MM.yyyy")),
                                     named.toString(QStringLiteral("dd.MM.yyyy")));
    if (m_journal.isEmpty())
        m_journalTaken = true;
    return true;
}

// The journal's lines not yet in the file go on top of its data, newest
// first, then the file's first lines held back for the comparison.
bool DayLines::takeJournal()
{
    m_journalTaken = true;
    const qsizetype inFile = journalLinesInFile(m_top, m_journal);
    for (qsizetype i = m_journal.size() - 1; i >= inFile; --i)
        if (!takeData(m_journal.at(i)))
            return false;
    m_journal.clear();
    for (const QString &line : std::exchange(m_top, {}))
        if (!takeData(line))
            return false;
    return true;
}

bool DayLines::takeData(QStringView line)
{
    if (isDaySeparatorLine(line)) {
        if (!m_separatorBelow.empty())
            m_separatorBelow.back() = true;
        return true;
    }
    DayPoint point;
    if (!parseDayDataLine(line, point)) {
        ++m_record.skippedLines;
        return judge();
    }
    m_record.points.push_back(point);
    m_separatorBelow.push_back(false);
    if (m_record.points.size() == size_t(DayFileJudgedLines) && m_fileSize > m_bytesTaken &&
        m_fileLines > 0) {
        // Room for the rest at the first lines' length and a little more, so
        // that the points are not copied, nor their room doubled, as they grow.
        const qsizetype each = std::max<qsizetype>(1, (m_bytesTaken - m_headerBytes) / m_fileLines);
        const qsizetype rest = (m_fileSize - m_bytesTaken) / each;
        m_record.points.reserve(m_record.points.size() + size_t(rest + rest / 32 + 1));
    }
    return judge();
}

// Judged once on the first lines, and again on all of them at the end.
bool DayLines::judge()
{
    const qsizetype parsed = qsizetype(m_record.points.size());
    if (m_judged || parsed + m_record.skippedLines < DayFileJudgedLines)
        return true;
    m_judged = true;
    if (m_record.skippedLines > 9 * parsed)
        return refuse(parsed == 0 ? QStringLiteral("не разобрана ни одна строка данных")
                                  : QStringLiteral("из первых %1 строк данных разобрано %2")
                                        .arg(parsed + m_record.skippedLines)
                                        .arg(parsed));
    return true;
}

bool DayLines::finish()
{
    if (m_header.size() < DetailHeaderSize) {
        // A file only just made: nothing in it yet, or the journal's lines
        // under the header the log is about to write for the name's day.
        const QDate headed = headerDate(m_header);
        m_record.date = headed.isValid() ? headed : dayFileDate(m_fileName);
        if (!m_record.date.isValid() || m_journal.isEmpty())
            return true;
        m_header = QStringList(DetailHeaderSize, QString());
    }
    if (!m_journalTaken && !takeJournal())
        return false;
    const qsizetype parsed = qsizetype(m_record.points.size());
    if (m_record.skippedLines > 0 && m_record.skippedLines > 9 * parsed)
        return refuse(parsed == 0 ? QStringLiteral("не разобрана ни одна строка данных")
                                  : QStringLiteral("разобрано строк данных %1 из %2")
                                        .arg(parsed)
                                        .arg(parsed + m_record.skippedLines));
    // Newest first in the file, oldest first here; a point starts a run
    // when a separator stands between it and an older one.
    std::vector<DayPoint> &points = m_record.points;
    std::reverse(points.begin(), points.end());
    std::vector<bool> startsRun(m_separatorBelow.rbegin(), m_separatorBelow.rend());
    m_separatorBelow = {};
    // A clock set back writes earlier times after later ones; the chart and
    // the CSV go by the time of day.
    sortByTime(points, startsRun);
    for (size_t i = 1; i < startsRun.size(); ++i)
        if (startsRun[i])
            m_record.runStarts.push_back(qsizetype(i));
    return true;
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

DayFileRead readDayFile(QIODevice &file, const QString &fileName, const QStringList &journal,
                        DayRecord &record, QString *error)
{
    const auto end = [&](DayFileRead how, const QString &why) {
        if (error)
            *error = why;
        record = DayRecord{};
        return how;
    };
    const qsizetype size = file.isSequential() ? -1 : file.size();
    // A foreign file is refused by its first bytes, not after reading all of it.
    QByteArray head(DayFileHeadBytes, Qt::Uninitialized);
    const qint64 headRead = file.read(head.data(), head.size());
    if (headRead < 0)
        return end(DayFileRead::ReadFailed, file.errorString());
    head.truncate(headRead);
    if (!startsAsDayFile(head, size < 0 ? std::numeric_limits<qsizetype>::max() : size))
        return end(DayFileRead::NotADayFile,
                   QStringLiteral("в начале нет заголовка файла детализации"));

    DayLines lines(fileName, journal, size);
    // Decoded a piece at a time: the code page has one byte a character, so a
    // piece may end anywhere; only a CR at its end waits for the next piece,
    // which may begin with its LF.
    QString pending = decodeCp1251(head);
    head = QByteArray();
    QByteArray piece(DayFilePieceBytes, Qt::Uninitialized);
    bool atEnd = size >= 0 && headRead >= size;
    bool inLongLine = false;
    for (;;) {
        if (!atEnd) {
            const qint64 n = file.read(piece.data(), piece.size());
            if (n < 0)
                return end(DayFileRead::ReadFailed, file.errorString());
            atEnd = n == 0;
            pending += decodeCp1251(QByteArrayView(piece.constData(), n));
        }
        qsizetype from = 0;
        const qsizetype count = pending.size();
        const QChar *text = pending.constData();
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = text[i].unicode();
            if (c != u'\r' && c != u'\n')
                continue;
            if (c == u'\r' && i + 1 == count && !atEnd)
                break;
            qsizetype next = i + 1;
            if (c == u'\r' && next < count && text[next] == u'\n')
                ++next;
            if (std::exchange(inLongLine, false))
                lines.skip(next - from);
            else if (!lines.take(QStringView(text + from, i - from), next - from))
                return end(DayFileRead::NotADayFile, lines.why());
            from = i = next;
            --i;
        }
        pending.remove(0, from);
        if (atEnd) {
            if (!pending.isEmpty() && !inLongLine && !lines.take(pending, pending.size()))
                return end(DayFileRead::NotADayFile, lines.why());
            break;
        }
        if (pending.size() > LongestLine) {
            if (!lines.takeLongPiece(pending.size()))
                return end(DayFileRead::NotADayFile, lines.why());
            pending.clear();
            inLongLine = true;
        }
    }
    if (!lines.finish())
        return end(DayFileRead::NotADayFile, lines.why());
    record = std::move(lines.record());
    return DayFileRead::Read;
}

DayRecord readDayFile(QByteArrayView bytes, const QString &fileName, QString *error)
{
    QByteArray copy = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    DayRecord record;
    readDayFile(buffer, fileName, {}, record, error);
    return record;
}

bool loadDayFile(const QString &path, DayRecord &record, QString *error)
{
    const QString fullPath = QFileInfo(path).absoluteFilePath();
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        record = DayRecord{};
        return false;
    };
    const auto cannot = [&](const QString &what, const QString &why) {
        return fail(QStringLiteral("Не удалось %1 файл %2: %3").arg(what, fullPath, why));
    };
    const FileKind kind = fileKindOf(path);
    // The first seconds of a day may be in its journal only.
    const bool journalOnly =
        kind == FileKind::Missing && fileKindOf(journalPathOf(path)) != FileKind::Missing;
    QFile file(path);
    QBuffer none;
    QIODevice *source = &none;
    if (journalOnly) {
        none.open(QIODevice::ReadOnly);
    } else {
        if (kind == FileKind::Missing)
            return cannot(QStringLiteral("открыть"), QStringLiteral("такого файла нет"));
        QString why;
        if (!openRegularFile(file, QIODevice::ReadOnly, why))
            return cannot(QStringLiteral("открыть"), QFileInfo(path).isReadable()
                                                         ? why
                                                         : QStringLiteral("нет прав на чтение"));
        source = &file;
    }
    QString why;
    try {
        // The seconds since the file was last written whole are in its
        // journal; a journal that cannot be read only costs them.
        QStringList journal;
        QString journalError;
        if (!readJournalLines(journalPathOf(path), journal, journalError))
            journal.clear();
        switch (readDayFile(*source, path, journal, record, &why)) {
        case DayFileRead::Read: return true;
        case DayFileRead::ReadFailed: return cannot(QStringLiteral("прочитать"), why);
        case DayFileRead::NotADayFile: break;
        }
    } catch (const AppError &e) {
        why = e.text();
    }
    return fail(QStringLiteral("Файл %1 — не файл детализации: %2").arg(fullPath, why));
}
