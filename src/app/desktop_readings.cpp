/*
 * Builds three callbacks that look values up at each call instead of copying them now; they keep
 * bare references and pointers, so the program's engine and windows must outlive the returned
 * source.
 */
#include "app/desktop_readings.h"

#include "app/program.h"
#include "engine/engine.h"
#include "settings/readings_window.h"
#include "supervision/alarms_window.h"

ReadingSource desktopReadings(const Program &program)
{
    const LiveValues &live = program.engine->live();
    const ReadingsWindow *readings = program.windows.readingsWindow;
    const AlarmLimits *alarms = program.windows.alarmsWindow;
    return {.value = [&live](int k) -> std::optional<double> { return live.readings[k]; },
            .unit = [readings](int k) { return readings->unitText(k); },
            // As its check box stands now.
            .alarmOn = [alarms](int k) { return alarms->alarm(k, 0).enabled; }};
}
