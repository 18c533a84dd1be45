/*
 * Sets and tests the per-channel freshness flags; forgetting freshness leaves the codes, voltages
 * and readings themselves as they were.
 */
#include "core/live_values.h"

LiveValues::LiveValues()
{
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
