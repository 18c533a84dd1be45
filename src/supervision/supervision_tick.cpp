/*
 * Runs one supervision pass: the outputs are switched first, then the log step runs, and the
 * alarms are checked last.
 */
#include "supervision/supervision_tick.h"

#include "core/live_values.h"
#include "core/main_window_view.h"
#include "supervision/alarm_check.h"
#include "supervision/supervision_rules.h"

void checkAlarms(const AlarmLimits &alarms, LiveValues &live, MainWindowView *main, Tone &tone)
{
    for (int k = 1; k <= ChannelCount; ++k) {
        // A voltage without a usable number is checked as 0, so it does not keep the other
        // channels from being checked.
        const Extreme e = checkAlarm(alarms.alarm(k, live.volts[k].valueOr(0)), tone);
        live.extremes[k] = e;
        if (main)
            main->showExtreme(k, e);
    }
}

void supervisionTick(OutputRules &outputs, const std::function<void()> &logStep,
                     const AlarmLimits &alarms, LiveValues &live, MainWindowView *main, Tone &tone)
{
    outputs.evaluateOutputs();
    logStep();
    checkAlarms(alarms, live, main, tone);
}
