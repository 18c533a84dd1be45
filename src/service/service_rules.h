#pragma once

#include "supervision/output_evaluation.h"
#include "supervision/supervision_rules.h"
#include "supervision/supervision_settings.h"

class LiveValues;
class PollingLink;

// The alarms' limits from the settings file.
class ServiceAlarms final : public AlarmLimits
{
public:
    void useSettings(const AlarmSettings &limits) { m_limits = limits; }
    const AlarmSettings &limits() const { return m_limits; }
    AlarmChannel alarm(int k, double voltage) const override;

private:
    AlarmSettings m_limits;
};

// The outputs' rules from the settings file, evaluated as the outputs window
// evaluates its fields.
class ServiceOutputs final : public OutputRules
{
public:
    ServiceOutputs(LiveValues &live, PollingLink &link) : m_live(live), m_link(link) {}
    // New rules start as at a fresh start: their first evaluation takes every
    // output from off and no voltage from before (a list with nothing chosen
    // runs on 0 V), whatever the old rules left. Until it runs (readings not
    // fresh), the outputs keep their states.
    void useSettings(const OutputSettings &rules);
    void evaluateOutputs() override;

private:
    LiveValues &m_live;
    PollingLink &m_link;
    OutputSettings m_rules;
    OutputEvaluation m_evaluation;
    bool m_afresh = true;
};
