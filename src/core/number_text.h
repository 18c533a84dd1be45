#pragma once

#include <QLocale>
#include <QString>

// Number texts as the program shows and reads them. Every function takes the
// locale explicitly; callers pass QLocale() for the regional settings.

// Nearest integer, halves to the even neighbour (pixels and codes).
int roundHalfEven(double value);
int roundHalfEven(long double value);

// Shortest text with at most 15 significant digits; exponent form ("1E-5",
// "1E15") below 0.0001 and from 1e15 up.
QString formatGeneral(double value, const QLocale &locale = QLocale());

// A picture such as "00.00", "0.0#", "0.0000" or "000": '0' is a digit that is
// always written, '#' one written only when it is not a trailing zero, '.' the
// locale's decimal separator. Rounds half away from zero on the value's
// 15-significant-digit decimal text; an integer part wider than the picture is
// written whole.
QString formatPattern(double value, const QString &pattern, const QLocale &locale = QLocale());

// Decimal integer (leading blanks and a sign allowed) or the fallback.
int parseIntOr(const QString &text, int fallback);
// Locale floating-point number or the fallback.
double parseFloatOr(const QString &text, double fallback, const QLocale &locale = QLocale());

// The conversion errors of the strict parses, naming the text.
[[noreturn]] void throwNotAnInteger(const QString &text);
[[noreturn]] void throwNotAFloat(const QString &text);

// The number formatGeneral's text stands for: the value to 15 significant
// digits, what a box showing it holds. 0 for a value that is not finite.
double shownValue(double value);

// The same parses, raising AppError "'%s' is not a valid integer value" /
// "'%s' is not a valid floating point value".
int parseIntStrict(const QString &text);
double parseFloatStrict(const QString &text, const QLocale &locale = QLocale());

// Lenient parses that say whether they succeeded.
bool tryParseInt(const QString &text, int &out);
bool tryParseFloat(const QString &text, double &out, const QLocale &locale = QLocale());
