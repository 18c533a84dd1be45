#include "supervision/supervision_tick.h"

#include "core/main_window_view.h"
#include "supervision/alarm_check.h"
#include "supervision/tform10.h"
#include "supervision/tform8.h"

void checkAlarms(const TForm8 &alarms, MainWindowView &main, Tone &tone)
{
    for (int k = 1; k <= 5; ++k) {
        const Extreme e = checkAlarm(alarms.alarm(k, main.voltageText(k)), tone);
        main.showExtreme(k, extremeText(e), extremeBackground(e));
    }
}

void supervisionTick(TForm10 &outputs, const std::function<void()> &logStep, const TForm8 &alarms,
                     MainWindowView &main, Tone &tone)
{
    outputs.proverka();
    logStep();
    checkAlarms(alarms, main, tone);
}
