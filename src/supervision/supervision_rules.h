#pragma once

#include "supervision/alarm_check.h"
#include "supervision/output_evaluation.h"

#include <functional>

class LiveValues;
class MainWindowView;
class PollingLink;

// The outputs' step of the supervision tick: the rules as someone holds
// them (the outputs window's fields, or the settings file for the service).
class OutputRules
{
public:
    virtual ~OutputRules() = default;
    // Evaluates the six rules on the live voltages into the live output
    // states, shows them and sends the six letters; a voltage text that is
    // not a number raises.
    virtual void evaluateOutputs() = 0;
};

// The alarms' limits as someone holds them.
class AlarmLimits
{
public:
    virtual ~AlarmLimits() = default;
    // Channel k's (1..5) alarm for the voltage.
    virtual AlarmChannel alarm(int k, double voltage) const = 0;
};

// What the rules' evaluation starts from: the live output states, or every
// output off (new rules, as at a fresh start).
enum class OutputsFrom { LiveStates, AllOff };

// What evaluating the outputs does, whoever holds the rules: the six rules
// on the live voltages into the live output states (`shown(k)` after
// output k has its new state), the states in the main window's status bar
// where there is one, then the six letters on the wire. While the port is
// open and a voltage is not fresh (`LiveValues::voltagesFresh`), nothing is
// evaluated, shown or sent. From all off, an evaluation that raises before
// output 1 has its state leaves the states as they were. The one writer of
// `LiveValues::outputOn`.
void switchOutputs(OutputEvaluation &evaluation, const OutputSettings &settings, LiveValues &live,
                   MainWindowView *main, PollingLink &link, const std::function<void(int)> &shown,
                   OutputsFrom from = OutputsFrom::LiveStates);
