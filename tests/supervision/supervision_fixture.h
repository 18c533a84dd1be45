#pragma once

#include "app/main_window.h"
#include "app/program.h"
#include "device/polling_link.h"
#include "engine/engine.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"
#include "supervision/supervision_tick.h"
#include "support/fake_serial_service.h"
#include "support/test_program.h"

#include <QTest>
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

// The fake port opened, and every input read from the box since (Start, five
// replies, an acquisition tick, Stop): the rules' letters may go out. What the
// link wrote is forgotten.
inline void openPortAndReadEveryInput(TestProgram &t)
{
    t.fakePort->open("ttyS0", 9600);
    PollingLink &link = t.engine().link();
    link.startPolling();
    for (int k = 1; k <= 5; ++k)
        t.fakePort->receive(QByteArray(2, '\0'));
    QTRY_VERIFY(t.live().codeFresh[5]);
    t.engine().acquisitionTick();
    link.stopPolling();
    t.fakePort->written.clear();
    t.fakePort->writes.clear();
}
