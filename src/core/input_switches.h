#pragma once

// The inputs window's switches: which of the box's five inputs are read. An
// input switched off reads 0.
class InputSwitches
{
public:
    virtual ~InputSwitches() = default;
    virtual bool inputOn(int k) const = 0; // k = 1..5
};
