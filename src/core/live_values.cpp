#include "core/live_values.h"

#include "core/number_text.h"

LiveValues::LiveValues()
{
    voltageTexts.fill(QStringLiteral("0"));
    extremes.fill(Extreme::NotChecked);
}

std::optional<double> LiveValues::volts(int k) const
{
    double value = 0;
    if (!tryParseFloat(voltageTexts[k], value))
        return std::nullopt;
    return value;
}
