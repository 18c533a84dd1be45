#pragma once

#include <functional>

class Program;

// The acquisition tick, the work of the main window's Timer1 and Timer2 and
// its hidden Button2: the voltage texts from the codes, one step of the chart,
// the emulation step, the readings and the indicator texts.
void acquisitionTick(Program &program);

// The alarm checks and the supervision tick over the program's windows; see
// supervision/supervision_tick.h.
void checkAlarms(Program &program);
void supervisionTick(Program &program, const std::function<void()> &logStep);
