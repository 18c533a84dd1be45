#include "service/service_rules.h"

AlarmChannel ServiceAlarms::alarm(int k, double voltage) const
{
    const AlarmLimitSettings &a = m_limits[k];
    return {voltage, a.min, a.max, a.enabled, alarmToneHz(a.tonePosition)};
}

void ServiceOutputs::useSettings(const OutputSettings &rules)
{
    m_rules = rules;
    // The hysteresis keeps state between ticks: carried over, it would hold
    // an output where the old rules left it.
    m_evaluation = OutputEvaluation();
    m_afresh = true;
}

void ServiceOutputs::evaluateOutputs()
{
    // New rules count as run once an output has its state from them.
    bool evaluated = false;
    const auto shown = [&evaluated](int) { evaluated = true; };
    const OutputsFrom from = m_afresh ? OutputsFrom::AllOff : OutputsFrom::LiveStates;
    try {
        switchOutputs(m_evaluation, m_rules, m_live, nullptr, m_link, shown, from);
    } catch (...) {
        m_afresh = m_afresh && !evaluated;
        throw;
    }
    m_afresh = m_afresh && !evaluated;
}
