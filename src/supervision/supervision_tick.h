#pragma once

#include <functional>

class AlarmLimits;
class LiveValues;
class MainWindowView;
class OutputRules;
class Tone;

// The five alarm checks: each channel's live voltage against the limits, into
// the live alarm states and onto the main window's extreme-value labels where
// there is one, with the channel's tone when its alarm is on.
void checkAlarms(const AlarmLimits &alarms, LiveValues &live, MainWindowView *main, Tone &tone);

// One supervision tick, the work of the engine's supervision timer and the
// main window's hidden supervision button: the output evaluation with its
// letters, then `logStep` (the detail log's step), then the alarm checks. A
// step that raises ends the tick there and the error goes on to the caller,
// so run it guarded; the error report then shows a repeated error once, with
// its count.
void supervisionTick(OutputRules &outputs, const std::function<void()> &logStep,
                     const AlarmLimits &alarms, LiveValues &live, MainWindowView *main, Tone &tone);
