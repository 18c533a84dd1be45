#include "supervision/supervision_tick.h"

#include "core/main_window_view.h"
#include "supervision/alarm_check.h"
#include "supervision/supervision_rules.h"

void checkAlarms(const AlarmLimits &alarms, MainWindowView &main, Tone &tone)
{
    for (int k = 1; k <= 5; ++k) {
        const Extreme e = checkAlarm(alarms.alarm(k, main.voltageText(k)), tone);
        main.showExtreme(k, extremeText(e), extremeBackground(e));
    }
}

void supervisionTick(OutputRules &outputs, const std::function<void()> &logStep,
                     const AlarmLimits &alarms, MainWindowView &main, Tone &tone)
{
    outputs.evaluateOutputs();
    logStep();
    checkAlarms(alarms, main, tone);
}
