#include "app/desktop_readings.h"

#include "app/program.h"
#include "engine/engine.h"
#include "settings/readings_window.h"

ReadingSource desktopReadings(const Program &program)
{
    const LiveValues &live = program.engine->live();
    const ReadingsWindow *readings = program.windows.readingsWindow;
    return {.value = [&live](int k) -> std::optional<double> { return live.readings[k]; },
            .unit = [readings](int k) { return readings->unitText(k); }};
}
