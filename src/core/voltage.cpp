/*
 * Converts codes and offset steps to volts and their texts, staying in long double until
 * formatting. At full scale 10, code 512 with one offset step is 517.12 corrected codes, or 5.05
 * V.
 */
#include "core/voltage.h"

#include "core/number_text.h"

long double correctedCode(int32_t code, int32_t offsetStep)
{
    return static_cast<long double>(offsetStep) * 5.12L + static_cast<long double>(code);
}

long double codeToVolts(int32_t code, int32_t offsetStep, int32_t fullScale)
{
    const long double q = static_cast<long double>(fullScale) / 1024.0L;
    return q * correctedCode(code, offsetStep);
}

QString offsetLabelText(int32_t offsetStep, int32_t fullScale, const QLocale &locale)
{
    // Dividing by a long double first keeps the fraction that integer division would lose.
    const long double volts = static_cast<long double>(fullScale) / 200.0L * offsetStep;
    return formatPattern(static_cast<double>(volts), QStringLiteral("0.00"), locale) +
           QStringLiteral(" В");
}

QString formatVoltage(long double volts, const QLocale &locale)
{
    return formatGeneral(static_cast<double>(volts), locale);
}
