#pragma once

#include "core/code_source.h"

// Five sine waves 72 degrees apart stand in for the box.

// The code of input k (1..5) at a phase in degrees: 0..1024, 1024 at the crest.
int emulatedCode(double phaseDegrees, int k);

// The waves as a code source: the phase, in degrees, kept from one
// acquisition tick to the next.
class Emulation final : public CodeSource
{
public:
    double phase() const { return m_phase; }
    void setPhase(double degrees) { m_phase = degrees; }

    // One step inside the acquisition tick: advance the phase, set the five
    // codes (0 for an input switched off; fresh once made), wrap at 360.
    bool stepCodes(LiveValues &live, const InputSwitches &inputs) override;
    bool answering() const override { return true; }

private:
    double m_phase = 0.0;
};
