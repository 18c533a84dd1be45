/*
 * Turns the four texts of a scaling line into numbers and maps a voltage through the straight line
 * they describe.
 */
#include "settings/reading_scale.h"

#include "core/number_text.h"

ReadingScale readingScaleFrom(const ScaleTexts &texts, const QLocale &locale)
{
    return {parseFloatOr(texts.upperVolts, 0, locale), parseFloatOr(texts.lowerVolts, 0, locale),
            parseFloatOr(texts.upperValue, 0, locale), parseFloatOr(texts.lowerValue, 0, locale)};
}

std::optional<double> scaledReading(const ReadingScale &scale, const TypedNumber<double> &volts)
{
    const long double vHi = scale.upperVolts;
    const long double vLo = scale.lowerVolts;
    // Keeps the slope from dividing by zero. It comes before the voltage is read, so equal
    // voltages give no value even when the voltage's text is not a number.
    if (vHi == vLo)
        return std::nullopt;
    const long double xHi = scale.upperValue;
    const long double xLo = scale.lowerValue;
    const long double v = volts.strictValue();
    const long double slope = (xHi - xLo) / (vHi - vLo);
    // With the points (5 V, 100) and (0 V, 0) the slope is 20, and 2 V gives 20 * 2 - (20 * 5 -
    // 100) = 40.
    return static_cast<double>(slope * v - (slope * vHi - xHi));
}
