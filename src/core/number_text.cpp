/*
 * Turns numbers into text and text into numbers. The formatters and shownValue start from the
 * value's 15 significant decimal digits, so binary noise beyond them never reaches the text. The
 * integer and float parses each rest on one try function that reports success; the fallback and
 * strict forms differ only in what they do with a refusal, a default or an AppError. Float reading
 * tries a fast plain-decimal path first and hands what that declines to the locale.
 */
#include "core/number_text.h"

#include "core/app_error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

// The rounded value must fit an int, since the cast does not check it. 2.5 gives 2 and 3.5 gives
// 4.
int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even
    // unless someone changed it; make that explicit.
    return static_cast<int>(std::nearbyint(value));
}

// Rounds the extended value directly; narrowing it to double first could land it on a half and
// change the result.
int roundHalfEven(long double value)
{
    return static_cast<int>(std::nearbyintl(value));
}

namespace {

QString nonFinite(double value)
{
    // NaN has to be tested first: it compares false with 0 and would come out as INF.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// The value's 15 significant digits and the power of ten of the first one.
struct Decimal15 {
    bool negative = false;
    QByteArray digits; // exactly 15
    int exponent = 0;  // value = d.dddd × 10^exponent
};

// Expects a finite value. -0.05 is written as "-5.00000000000000e-02" and gives negative, digits
// "500000000000000" and exponent -2.
Decimal15 toDecimal15(double value)
{
    char buf[64];
    // to_chars writes what printf's "%.14e" writes, without its locale and stream machinery.
    *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = 0;
    Decimal15 d;
    const char *p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits.append(*p);
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    return d;
}

} // namespace

QString formatGeneral(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    // Also catches negative zero, which to_chars would write as "-0".
    if (value == 0.0)
        return QStringLiteral("0");
    char buf[64];
    // printf's "%.15g", which switches to exponent form exactly where wanted:
    // exponent < -4 or >= 15.
    const char *end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buf, end - buf);
    QString mantissa = text;
    QString exponent;
    const int e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        mantissa = text.left(e);
        // Going through an int drops the plus sign and the zero padding: "e-05" becomes "E-5" and
        // "e+15" becomes "E15".
        const int exp = text.mid(e + 1).toInt();
        exponent = QStringLiteral("E") + QString::number(exp);
    }
    mantissa.replace(QLatin1Char('.'), locale.decimalPoint());
    return mantissa + exponent;
}

QString formatPattern(double value, const QString &pattern, const QLocale &locale)
{
    if (!std::isfinite(value))
        return nonFinite(value);

    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    // In the integer part just the zeros count; a '#' there adds no digit.
    const int minInt = intPart.count(QLatin1Char('0'));
    const int minFrac = fracPart.count(QLatin1Char('0'));
    const int decimals = minFrac + fracPart.count(QLatin1Char('#'));

    QByteArray kept;   // digits up to the last decimal, after rounding
    int intDigits = 0; // how many of them stand before the point
    bool negative = false;
    if (value != 0.0) {
        const Decimal15 d = toDecimal15(value);
        negative = d.negative;
        QByteArray s = d.digits;
        intDigits = d.exponent + 1;
        // Below 1 the digits need zeros in front so that one digit stands before the point: 0.05
        // has exponent -2, gets two zeros and becomes "005000...", read as 0.05.
        if (intDigits < 1) {
            s.prepend(QByteArray(1 - intDigits, '0'));
            intDigits = 1;
        }
        const int keep = intDigits + decimals;
        // Pads to keep + 1 digits, so that the digit that decides the rounding, s.at(keep), exists
        // for large values and long pictures too.
        if (s.size() <= keep)
            s.append(QByteArray(keep + 1 - s.size(), '0'));
        kept = s.left(keep);
        // Working on decimal digits makes 2.675 with "0.00" give 2.68, although the nearest double
        // lies just below 2.675.
        if (s.at(keep) >= '5') { // half away from zero on the magnitude
            int i = kept.size() - 1;
            while (i >= 0 && kept[i] == '9')
                kept[i--] = '0';
            if (i >= 0) {
                kept[i] = char(kept[i] + 1);
            } else {
                // All kept digits were nines, so the number grows by one integer digit: 9.996 with
                // "0.00" keeps "999", turns to "000", then "1000" with two digits before the
                // point, giving 10.00.
                kept.prepend('1');
                ++intDigits;
            }
        }
    } else {
        kept = QByteArray(1 + decimals, '0');
        intDigits = 1;
    }

    QByteArray whole = kept.left(intDigits);
    QByteArray frac = kept.mid(intDigits);
    while (whole.size() > 1 && whole.at(0) == '0')
        whole.remove(0, 1);
    // A picture without an integer '0', such as "#.00", shows 0.5 with nothing before the
    // separator.
    if (whole == "0" && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend('0');
    // Drops zeros that only a '#' asked for: with "0.0#", 1.5 has "50" here and keeps "5", while 1
    // keeps the one required "0".
    while (frac.size() > minFrac && frac.endsWith('0'))
        frac.chop(1);

    // Judged after rounding: -0.001 with "0.00" keeps "000" and loses its sign.
    const bool isZero = kept.count('0') == kept.size(); // no "-0,00"
    QString out;
    if (negative && !isZero)
        out += QLatin1Char('-');
    out += QString::fromLatin1(whole);
    if (!frac.isEmpty())
        out += locale.decimalPoint() + QString::fromLatin1(frac);
    return out;
}

// Skips leading spaces but refuses trailing ones, a blank after the sign and a text without
// digits. On failure out is left unchanged.
bool tryParseInt(const QString &text, int &out)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        // Stops long inputs before the 64-bit sum can overflow. The extra 1 lets 2147483648
        // through, because with a minus sign it is the smallest int.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    // Refuses 2147483648 when it had no minus sign.
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    out = int(v);
    return true;
}

namespace {

// The form a box nearly always holds, "-12,345": digits with at most one
// decimal separator between them. from_chars rounds to the nearest double
// as the locale's parse does, at a fraction of its cost; any other text goes
// to the locale.
std::optional<double> parsePlainDecimal(QStringView t, QChar point)
{
    // Each character becomes one byte at the same index, so n is the length of both the text and
    // the buffer's content. Longer texts are left to the locale.
    char buf[64];
    const qsizetype n = t.size();
    if (n == 0 || n > qsizetype(sizeof buf))
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == QLatin1Char('-'))
        buf[i++] = '-';
    qsizetype intDigits = 0, fracDigits = 0;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            buf[i] = char(c.unicode());
            ++(seenPoint ? fracDigits : intDigits);
        } else if (c == point && !seenPoint && intDigits > 0) {
            buf[i] = '.';
            seenPoint = true;
        } else {
            return std::nullopt;
        }
    }
    // Forms such as "5," and "-" are not judged here; the empty result passes them to the locale,
    // as it does for ",5" and "+5".
    if (intDigits == 0 || (seenPoint && fracDigits == 0))
        return std::nullopt;
    double v = 0;
    const auto [end, error] = std::from_chars(buf, buf + n, v);
    if (error != std::errc() || end != buf + n)
        return std::nullopt;
    return v;
}

} // namespace

bool tryParseFloat(const QString &text, double &out, const QLocale &locale)
{
    // Blanks on both sides are dropped here, unlike in tryParseInt, which refuses trailing ones.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QString point = locale.decimalPoint();
    // Locales with their own digits or minus sign always go the long way.
    if (point.size() == 1 && locale.zeroDigit() == QLatin1String("0") &&
        locale.negativeSign() == QLatin1String("-")) {
        if (const std::optional<double> v = parsePlainDecimal(t, point.at(0))) {
            out = *v;
            return true;
        }
    }
    QLocale l = locale;
    // With group separators rejected, a grouped "1,234" in an English locale is refused instead of
    // being read as 1234.
    l.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = l.toDouble(t, &ok);
    // Infinity and NaN count as failures even if the conversion accepts their text, so a
    // successful parse always yields a finite number.
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

int parseIntOr(const QString &text, int fallback)
{
    // Left without a value on purpose: it is read only after tryParseInt has succeeded and set it.
    int v;
    return tryParseInt(text, v) ? v : fallback;
}

double parseFloatOr(const QString &text, double fallback, const QLocale &locale)
{
    double v;
    return tryParseFloat(text, v, locale) ? v : fallback;
}

void throwNotAnInteger(const QString &text)
{
    throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

void throwNotAFloat(const QString &text)
{
    throw AppError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

int parseIntStrict(const QString &text)
{
    int v;
    if (!tryParseInt(text, v))
        throwNotAnInteger(text);
    return v;
}

double parseFloatStrict(const QString &text, const QLocale &locale)
{
    double v;
    if (!tryParseFloat(text, v, locale))
        throwNotAFloat(text);
    return v;
}

double shownValue(double value)
{
    if (!std::isfinite(value) || value == 0.0) // "0", never "-0"
        return 0;
    // Format and precision must match those in formatGeneral, or the result stops agreeing with
    // the shown text. The sum 0.1 + 0.2 is written as "0.3" and read back as 0.3. Neither step
    // involves a locale.
    char digits[32];
    const char *end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 15).ptr;
    double shown = 0;
    std::from_chars(digits, end, shown);
    return shown;
}
