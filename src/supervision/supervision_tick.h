#pragma once

#include <functional>

class MainWindowView;
class AlarmLimits;
class OutputRules;
class Tone;

// The five alarm checks: each channel's voltage in the main window against the
// alarm window's limits, shown on the channel's extreme-value label, with the
// channel's tone when its alarm is on.
void checkAlarms(const AlarmLimits &alarms, MainWindowView &main, Tone &tone);

// One supervision tick, the work of the engine's supervision timer and the
// main window's hidden supervision button: the output evaluation with its letters, then `logStep`
// (the detail log's step), then the alarm checks. A step that raises ends the tick there and the
// error goes on to the caller, so run it guarded; the error report then shows a repeated error
// once, with its count.
void supervisionTick(OutputRules &outputs, const std::function<void()> &logStep,
                     const AlarmLimits &alarms, MainWindowView &main, Tone &tone);
