#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files in the single-byte Windows Cyrillic code page (1251) with CR LF
// line ends. The conversion goes through Qt's converter (ICU); an
// environment without the code page raises AppError rather than writing
// something else.

QByteArray encodeCp1251(QStringView text);
QString decodeCp1251(QByteArrayView bytes);

// The lines of a text: CR, LF and CR LF each end a line; a last line without
// an end still counts, an end at the very end adds no empty line.
QStringList splitTextLines(QStringView text);

// The lines from..from+count-1, each followed by CR LF, in code page 1251.
QByteArray encodeCrLfLines(const QStringList &lines, qsizetype from = 0, qsizetype count = -1);

// True when the bytes are exactly what encodeCrLfLines would make of their
// lines: every line ends with CR LF and no CR or LF stands alone.
bool hasOnlyCrLfLineEnds(QByteArrayView bytes);

// Byte offset of the start of line n (n CR LF pairs in); -1 when there are
// fewer lines. For bytes with CR LF ends only.
qsizetype crLfLineOffset(QByteArrayView bytes, qsizetype n);
