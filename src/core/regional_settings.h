#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The regional settings for numbers, from the environment as the program
// started with it: LC_ALL, then LC_NUMERIC, then LANG, as the C library
// reads them; the C locale when none is set.
QLocale regionalNumbers();

// Makes regionalNumbers() the default locale. The system locale Qt gives
// otherwise asks the environment again for every separator it compares; that
// made reading one number from a box cost more than the rest of a tick.
void useRegionalNumbers();

// "hh:mm:ss", two digits each, 24-hour, with the locale's time separator
// between them (a colon where its time format shows none).
QString regionalTimeText(const QTime &time, const QLocale &locale = QLocale());
