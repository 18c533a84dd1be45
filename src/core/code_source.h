#pragma once

class InputSwitches;
class LiveValues;

// Where the engine's codes come from: the polling link, whose codes arrive
// with the box's replies, or the emulation, which makes each tick's. The
// engine works the voltages out of the codes either way.
class CodeSource
{
public:
    virtual ~CodeSource() = default;
    // The acquisition tick's turn, after the chart's step: the codes made for
    // this tick into the live values, with their freshness; true when any
    // were written.
    virtual bool stepCodes(LiveValues &live, const InputSwitches &inputs) = 0;
    // Its codes are current: the box answers in time (the emulation always).
    virtual bool answering() const = 0;
};
