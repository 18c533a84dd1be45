#include "service/service_rules.h"

AlarmChannel ServiceAlarms::alarm(int k, const QString &voltage) const
{
    const AlarmLimitSettings &a = m_limits[k];
    return {voltage, a.min, a.max, a.enabled, alarmToneHz(a.tonePosition)};
}

void ServiceOutputs::evaluateOutputs()
{
    switchOutputs(m_evaluation, m_rules, m_live, nullptr, m_link, [](int) {});
}
