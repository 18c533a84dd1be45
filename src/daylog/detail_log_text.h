#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The texts of the daily detail log: its file name, its header and its lines.
// The columns of the header and of the data lines line up in a fixed-width
// font as long as every value is six characters wide.

// "Детализация_12.31.07.txt" for 31 December 2007 (month first).
QString detailFileName(const QDate &date);
// A regular expression matching every day's file name.
QString detailFileNamePattern();

// The seven lines of a fresh file: the six header lines for the date and the
// first separator.
QStringList detailHeaderLines(const QDate &date);
constexpr int DetailHeaderSize = 6;

// 77 tildes: closes a recording run.
QString detailSeparatorLine();

// "0.0000" up to 9 V full scale, "00.000" from 10, "000.00" from 100.
QString detailNumberPattern(int fullScale);

// The fields joined by " | ".
QString detailDataLine(const QStringList &fields);
