#include "supervision/supervision_tick.h"

#include "core/main_window_view.h"
#include "supervision/alarm_check.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"

void checkAlarms(const AlarmsWindow &alarms, MainWindowView &main, Tone &tone)
{
    for (int k = 1; k <= 5; ++k) {
        const Extreme e = checkAlarm(alarms.alarm(k, main.voltageText(k)), tone);
        main.showExtreme(k, extremeText(e), extremeBackground(e));
    }
}

void supervisionTick(OutputsWindow &outputs, const std::function<void()> &logStep,
                     const AlarmsWindow &alarms, MainWindowView &main, Tone &tone)
{
    outputs.evaluateOutputs();
    logStep();
    checkAlarms(alarms, main, tone);
}
