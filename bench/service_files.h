#pragma once

// The files a benchmark puts in the service's directory before it starts:
// a settings file with recording on, and a full day's file.

#include "daylog/cp1251_lines.h"
#include "daylog/detail_log_text.h"
#include "support/settings_records.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>

// Ortavix.dat with recording on, the readout column's tick at `tickMs`, no
// alarm and no output rule.
inline QByteArray settingsWithRecording(int tickMs)
{
    SettingsRecord r = plainSettings();
    r.PollSpeed = tickMs;
    for (int k = 1; k <= 5; ++k)
        r.AlarmMax[k] = 100; // above anything the box reads: no alarm to tell
    r.DetailRecording = 1;
    return r.encode();
}

// A day's file as an earlier run left it: the header, a closed run on top,
// then a line for every second of the day (86,400, about 6.8 MB).
inline QByteArray fullDayFile(const QDate &date)
{
    QStringList lines = detailHeaderLines(date).mid(0, DetailHeaderSize);
    lines.reserve(86400 + 8);
    lines << detailSeparatorLine();
    for (int s = 86399; s >= 0; --s)
        lines << detailDataLine({QTime(0, 0).addSecs(s).toString(QStringLiteral("HH:mm:ss")),
                                 "01,250", "02,250", "03,250", "04,250", "05,250", "1", "0", "0",
                                 "1", "0", "0"});
    lines << detailSeparatorLine();
    return encodeCrLfLines(lines);
}

inline bool writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The times of the newest run's data lines, newest first: from the top of the
// file down to its first separator.
inline QStringList newestRunTimes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression data(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d) \\| "));
    const QStringList lines = splitTextLines(decodeCp1251(f.readAll()));
    QStringList times;
    for (qsizetype i = DetailHeaderSize; i < lines.size(); ++i) {
        if (lines[i] == detailSeparatorLine())
            break;
        if (const QRegularExpressionMatch m = data.match(lines[i]); m.hasMatch())
            times << m.captured(1);
    }
    return times;
}
