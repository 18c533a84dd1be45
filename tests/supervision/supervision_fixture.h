#pragma once

#include "app/program.h"
#include "app/main_window.h"
#include "supervision/outputs_window.h"
#include "supervision/alarms_window.h"
#include "support/test_program.h"

#include <QTimer>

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
    t.mainWindow().supervisionTimer->stop();
}
