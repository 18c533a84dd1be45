/*
 * Formats a reading for the given locale; an empty unit leaves a trailing blank.
 */
#include "indicators/indicator_text.h"

#include "core/number_text.h"

QString indicatorText(double reading, const QString &unit, const QLocale &locale)
{
    return formatPattern(reading, QStringLiteral("00.00"), locale) + QLatin1Char(' ') + unit;
}
