#include "core/live_values.h"

#include "core/number_text.h"

LiveValues::LiveValues()
{
    voltageTexts.fill(QStringLiteral("0"));
    extremes.fill(Extreme::NotChecked);
    codeFresh.fill(false);
    voltageFresh.fill(false);
}

bool LiveValues::voltagesFresh() const
{
    for (int k = 1; k <= ChannelCount; ++k)
        if (!voltageFresh[k])
            return false;
    return true;
}

void LiveValues::forgetFreshness()
{
    codeFresh.fill(false);
    voltageFresh.fill(false);
}

std::optional<double> LiveValues::volts(int k) const
{
    double value = 0;
    if (!tryParseFloat(voltageTexts[k], value))
        return std::nullopt;
    return value;
}
