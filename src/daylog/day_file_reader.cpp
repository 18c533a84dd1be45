#include "daylog/day_file_reader.h"

#include "core/app_error.h"
#include "daylog/cp1251_lines.h"
#include "daylog/day_file_writer.h"
#include "daylog/day_journal.h"
#include "daylog/detail_log_text.h"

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

bool isSeparator(QStringView line)
{
    const QStringView t = line.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c == u'~'; });
}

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

bool parseDataLine(QStringView line, DayPoint &point)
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

// "dd.mm.yy |~~~ …" on the header's third line.
QDate headerDate(const QStringList &lines)
{
    if (lines.size() < 3)
        return {};
    static const QRegularExpression pattern(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d\\d) *\\|"));
    const QRegularExpressionMatch m = pattern.match(lines.at(2));
    if (!m.hasMatch())
        return {};
    return twoDigitYearDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(),
                            m.capturedView(1).toInt());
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

DayRecord readDayFile(QByteArrayView bytes, const QString &fileName, QString *error)
{
    DayRecord record;
    const QStringList lines = splitTextLines(decodeCp1251(bytes));
    record.date = dayFileDate(fileName);
    if (!record.date.isValid())
        record.date = headerDate(lines);
    if (!record.date.isValid()) {
        if (lines.size() < DetailHeaderSize) // a file only just made: nothing in it yet
            return record;
        if (error)
            *error = QStringLiteral("ни имя файла, ни его заголовок не называют день");
        return {};
    }

    // Newest first in the file, oldest first here.
    bool separatorSeen = false;
    for (qsizetype i = lines.size() - 1; i >= DetailHeaderSize; --i) {
        const QString &line = lines.at(i);
        if (isSeparator(line)) {
            separatorSeen = true;
            continue;
        }
        DayPoint point;
        if (!parseDataLine(line, point)) {
            ++record.skippedLines;
            continue;
        }
        if (separatorSeen && !record.points.empty())
            record.runStarts.push_back(qsizetype(record.points.size()));
        separatorSeen = false;
        record.points.push_back(point);
    }
    return record;
}

bool loadDayFile(const QString &path, DayRecord &record, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // The first seconds of a day may be in its journal only.
    const bool journalOnly = !QFileInfo::exists(path) && QFileInfo::exists(journalPathOf(path));
    if (!journalOnly && !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(name, file.errorString());
        return false;
    }
    QByteArray bytes = journalOnly ? QByteArray() : file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error =
                QStringLiteral("Не удалось прочитать файл %1: %2").arg(name, file.errorString());
        return false;
    }
    QString why;
    try {
        // The seconds since the file was last written whole are in its
        // journal; a journal that cannot be read only costs them.
        QStringList journal;
        QString journalError;
        if (readJournalLines(journalPathOf(path), journal, journalError) && !journal.isEmpty()) {
            DayFileUpdate update;
            update.date = dayFileDate(name);
            update.lines = journal;
            update.repairHeader = update.date.isValid();
            update.fromJournal = true;
            updateDayFile(bytes, update);
        }
        record = readDayFile(bytes, path, &why);
    } catch (const AppError &e) {
        why = e.text();
    }
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("Файл %1 не является файлом детализации: %2").arg(name, why);
        return false;
    }
    return true;
}
