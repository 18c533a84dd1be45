#include "settings/reading_scale.h"

#include "core/number_text.h"

std::optional<double> scaledReading(const ScaleTexts &scale, const QString &voltageText,
                                    const QLocale &locale)
{
    const long double vHi = parseFloatOr(scale.upperVolts, 0, locale);
    const long double vLo = parseFloatOr(scale.lowerVolts, 0, locale);
    if (vHi == vLo)
        return std::nullopt;
    const long double xHi = parseFloatOr(scale.upperValue, 0, locale);
    const long double xLo = parseFloatOr(scale.lowerValue, 0, locale);
    const long double v = parseFloatStrict(voltageText, locale);
    const long double slope = (xHi - xLo) / (vHi - vLo);
    return static_cast<double>(slope * v - (slope * vHi - xHi));
}
