#pragma once

#include "daylog/day_file_reader.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <vector>

// A day file read a piece at a time from its end towards its header, so that
// its points come oldest first without the whole file in memory: a reader
// that sends them on as it goes holds one piece at most. The lines its journal
// holds and the file not yet come last, as loadDayFile puts them on top.
// Unlike loadDayFile, lines come in the order they were logged: after a
// clock set back, earlier times follow later ones.
class DayFilePieces
{
public:
    static constexpr qint64 PieceBytes = 32 * 1024;
    // A "line" longer than this is no day file's, and is skipped.
    static constexpr qsizetype LongestLine = 4096;

    struct Point {
        DayPoint point;
        bool startsRun = false; // a separator stands before it, after an earlier point
    };

    // Opens a regular day file (never a FIFO or a device) whose head is a
    // day file's. False with error saying why otherwise.
    bool open(const QString &path, QString &error);
    // The next points, oldest first, from at most one piece of the file;
    // false, with points left empty, once all are given or a read failed.
    bool next(std::vector<Point> &points);
    bool failed() const { return m_failed; }
    // About how many points there are (a line is some 80 bytes), to make room once.
    qsizetype pointsGuess() const { return qsizetype((m_unreadAtOpen - m_dataStart) / 72 + 1); }

private:
    void take(QStringView line, std::vector<Point> &points);

    QFile m_file;
    qint64 m_dataStart = 0; // just past the header
    qint64 m_unread = 0;    // [m_dataStart, m_unread) is still to read
    qint64 m_unreadAtOpen = 0;
    QByteArray m_carry;    // a line's start, in the piece before the one read
    QStringList m_journal; // its lines the file lacks, oldest first
    bool m_journalGiven = false;
    bool m_separatorSeen = false;
    bool m_pointGiven = false;
    bool m_failed = false;
};
