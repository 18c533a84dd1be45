#pragma once

#include "core/channel_count.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

class QIODevice;

#include <array>
#include <vector>

// One second of a day's detail log, as read back from its file.
struct DayPoint {
    std::array<double, ChannelCount> volts{};
    QTime time; // local time on the record's date
    std::array<bool, OutputCount> outputs{};
    // Each value's decimals as the file wrote it ("0.0000" has four): the
    // log's pattern follows the full scale, which may change within a day.
    // Placed so that the point stays 56 bytes: a day holds 86,400 of them.
    std::array<quint8, ChannelCount> decimals{};
};

// A day's detail log read back: its points in time-of-day order (lines with
// the same time, as after a clock set back, in the file's order), where each
// recording run after the first begins, and how many lines did not parse.
struct DayRecord {
    QDate date;
    // Said when the file's name and its header give different days (the
    // header's is taken); empty otherwise.
    QString dateNote;
    std::vector<DayPoint> points;
    // Indexes into points: a separator stands between points[i - 1] and points[i].
    std::vector<qsizetype> runStarts;
    int skippedLines = 0;
};

// One data line ("hh:mm:ss|volts|…|outputs", either decimal separator), and
// whether a line is a separator between recording runs ("~~~…").
bool parseDayDataLine(QStringView line, DayPoint &point);
bool isDaySeparatorLine(QStringView line);

// The day a file's name gives ("Детализация_mm.dd.yy.txt"); invalid when it
// gives none.
QDate dayFileDate(const QString &fileName);

// Whether a file's first bytes begin as a day file: six header lines whose
// third carries the date or whose fifth the column titles, or fewer lines
// than a header (a file only just made). Enough to refuse a foreign file
// before reading the rest of it.
bool startsAsDayFile(QByteArrayView firstBytes, qsizetype wholeSize);
// How many of a file's first bytes startsAsDayFile needs.
constexpr qsizetype DayFileHeadBytes = 4096;

// How many bytes a day file is read in at a time: the file is never held
// whole, only its points are.
constexpr qsizetype DayFilePieceBytes = 64 * 1024;
// A file is judged by its first data lines: when more than nine in ten of
// these do not parse, it is refused without reading the rest.
constexpr int DayFileJudgedLines = 100;

// Reads a day file's bytes: code page 1251, any line ends, six header lines,
// then data lines and separators, newest first. The file is not trusted: a
// line that does not parse is skipped and counted. The date comes from the
// header's third line or, failing that, from the name; where both give one
// and they differ, the header's is taken and dateNote says so. A file whose
// header is not a day file's, where more than nine lines in ten do not parse
// (judged on the first lines and on the whole), or whose day neither name
// nor header gives, gives an empty record and *error says why.
DayRecord readDayFile(QByteArrayView bytes, const QString &fileName, QString *error);

enum class DayFileRead { Read, NotADayFile, ReadFailed };
// The same from a device open for reading, read in pieces of at most
// DayFilePieceBytes, with the journal's lines (oldest first) on top of the
// file's data; those the file holds at its top already are not read twice.
// On NotADayFile *error says why, on ReadFailed it is the device's error.
DayFileRead readDayFile(QIODevice &file, const QString &fileName, const QStringList &journal,
                        DayRecord &record, QString *error);

// The same for a file on disk, with the lines its journal holds and the file
// not yet (the seconds since its last rewrite) on top. Only a regular file is
// read: a FIFO or a device is refused at once, never waited on. False, with
// *error naming the file by its full path and saying why, when it cannot be
// read or is not a day file ("… — не файл детализации: …").
bool loadDayFile(const QString &path, DayRecord &record, QString *error);
