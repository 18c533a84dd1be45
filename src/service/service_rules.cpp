#include "service/service_rules.h"

#include "core/live_values.h"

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
    if (!m_afresh) {
        switchOutputs(m_evaluation, m_rules, m_live, nullptr, m_link, [](int) {});
        return;
    }
    const OneBased<int32_t, OutputCount> kept = m_live.outputOn;
    m_live.outputOn = {};
    bool evaluated = false;
    const auto shown = [&evaluated](int) { evaluated = true; };
    try {
        switchOutputs(m_evaluation, m_rules, m_live, nullptr, m_link, shown);
    } catch (...) {
        // Outputs after the one that failed stay off, as at a fresh start.
        if (!evaluated)
            m_live.outputOn = kept;
        m_afresh = !evaluated;
        throw;
    }
    if (!evaluated) {
        m_live.outputOn = kept; // held: nothing was switched
        return;
    }
    m_afresh = false;
}
