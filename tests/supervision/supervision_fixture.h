#pragma once

#include "app/main_window.h"
#include "app/program.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"
#include "supervision/supervision_tick.h"
#include "support/test_program.h"

#include <QTimer>
#include <functional>

inline AlarmsWindow &alarmsWindow(TestProgram &t)
{
    return *t.program().windows.alarmsWindow;
}

inline OutputsWindow &outputsWindow(TestProgram &t)
{
    return *t.program().windows.outputsWindow;
}

// These tests run each supervision tick themselves, so the timer must not add
// ticks of its own while a test waits.
inline void stopSupervisionTimer(TestProgram &t)
{
    t.engine().supervisionTimer()->stop();
}

// One supervision tick over the program's windows, with logStep in place of
// the detail log's step.
inline void supervisionTick(TestProgram &t, const std::function<void()> &logStep)
{
    supervisionTick(outputsWindow(t), logStep, alarmsWindow(t), t.live(), &t.mainWindow(), *t.tone);
}
