#include "daylog/day_file_reader.h"

#include "core/app_error.h"
#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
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

// "hh:mm:ss" with whatever time separator the region had.
bool parseTime(QStringView text, QTime &time)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})\\D(\\d\\d)\\D(\\d\\d)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    time = QTime(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    return time.isValid();
}

// A value in either decimal separator, as wide as it came out.
bool parseVolts(QStringView text, double &volts)
{
    static const QRegularExpression pattern(QStringLiteral("^-?\\d+([.,]\\d+)?$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    volts = text.toString().replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(volts);
}

bool parseDataLine(QStringView line, const QDate &date, DayPoint &point)
{
    const QList<QStringView> fields = line.split(u'|');
    if (fields.size() != FieldCount)
        return false;
    QTime time;
    if (!parseTime(fields.at(0).trimmed(), time))
        return false;
    point.time = QDateTime(date, time);
    for (int k = 0; k < ChannelCount; ++k)
        if (!parseVolts(fields.at(1 + k).trimmed(), point.volts[size_t(k)]))
            return false;
    for (int n = 0; n < OutputCount; ++n) {
        const QStringView bit = fields.at(1 + ChannelCount + n).trimmed();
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
        if (!parseDataLine(line, record.date, point)) {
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
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1: %2").arg(name, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error =
                QStringLiteral("Не удалось прочитать файл %1: %2").arg(name, file.errorString());
        return false;
    }
    QString why;
    try {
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
