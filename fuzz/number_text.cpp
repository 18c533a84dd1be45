// The number texts: any text parsed every way the program parses, any value
// written every way it writes, and what is written read back.
#include "fuzz_support.h"

#include "core/app_error.h"
#include "core/number_text.h"

#include <cmath>
#include <cstring>

namespace {

const QLocale Russian(QLocale::Russian, QLocale::Russia);
const QLocale English(QLocale::English, QLocale::UnitedStates);

void parseEveryWay(const QString &text, const QLocale &locale)
{
    int i = 0;
    const bool isInt = tryParseInt(text, i);
    FUZZ_CHECK(parseIntOr(text, -7) == (isInt ? i : -7));
    try {
        FUZZ_CHECK(parseIntStrict(text) == i && isInt);
    } catch (const AppError &e) {
        FUZZ_CHECK(!isInt && e.text().endsWith(QStringLiteral("' is not a valid integer value")));
    }
    double d = 0;
    const bool isFloat = tryParseFloat(text, d, locale);
    const double fallback = parseFloatOr(text, -7.5, locale);
    FUZZ_CHECK(isFloat ? (fallback == d || (std::isnan(d) && std::isnan(fallback)))
                       : fallback == -7.5);
    try {
        const double strict = parseFloatStrict(text, locale);
        FUZZ_CHECK(isFloat && (strict == d || (std::isnan(d) && std::isnan(strict))));
    } catch (const AppError &e) {
        FUZZ_CHECK(!isFloat &&
                   e.text().endsWith(QStringLiteral("' is not a valid floating point value")));
    }
    if (isInt) { // every integer text is a number
        FUZZ_CHECK(tryParseFloat(text, d, locale) && d == i);
    }
}

void writeEveryWay(double value, const QString &pattern, const QLocale &locale)
{
    const QString general = formatGeneral(value, locale);
    if (std::isfinite(value) && std::fabs(value) < 1e300) {
        double back = 0;
        FUZZ_CHECK(tryParseFloat(general, back, locale));
        FUZZ_CHECK(std::fabs(back - value) <= std::fabs(value) * 1e-14);
    }
    formatPattern(value, pattern, locale);
    // Plain pictures read back as the value rounded to their decimals.
    static const char *const plain[] = {"0", "00.00", "0.0#", "0.0000", "000.00", "#.##"};
    for (const char *p : plain) {
        const QString text = formatPattern(value, QString::fromLatin1(p), locale);
        if (!std::isfinite(value) || std::fabs(value) >= 1e15)
            continue;
        double back = 0;
        FUZZ_CHECK(tryParseFloat(text, back, locale) || text.isEmpty());
        const char *point = std::strchr(p, '.');
        const int decimals = point ? int(std::strlen(point + 1)) : 0;
        FUZZ_CHECK(std::fabs(back - value) <=
                   0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + std::fabs(value) * 1e-14);
    }
    if (std::fabs(value) < 2147483647.0)
        FUZZ_CHECK(std::fabs(roundHalfEven(value) - value) <= 0.5);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv, false);
    return 0;
}

// The first byte picks the locale; then eight bytes of a value, then a text
// that is both parsed and used as a picture.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    const QLocale &locale = (data[0] & 1) ? English : Russian;
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    parseEveryWay(text, locale);
    writeEveryWay(value, text, locale);
    return 0;
}
