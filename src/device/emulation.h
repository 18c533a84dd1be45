#pragma once

#include <QString>
#include <functional>

class LiveValues;
struct SharedSettings;

// Five sine waves 72 degrees apart stand in for the box.

// The code of input k (1..5) at a phase in degrees: 0..1024, 1024 at the crest.
int emulatedCode(double phaseDegrees, int k);

// What the emulation step reads outside the live values.
struct EmulationIO {
    std::function<bool(int k)> inputEnabled;
    std::function<QString()> fullScaleText; // parsed strictly
};

// The waves' phase, in degrees, kept from one acquisition tick to the next.
class Emulation
{
public:
    double phase() const { return m_phase; }
    void setPhase(double degrees) { m_phase = degrees; }

    // One step inside the acquisition tick: advance the phase, set the five
    // codes and voltage texts (fresh once made), wrap at 360. A full scale
    // that is not an integer raises the conversion error at channel 1, after
    // its code is set; the phase has advanced and is not wrapped then.
    void step(LiveValues &live, const SharedSettings &settings, const EmulationIO &io);

private:
    double m_phase = 0.0;
};
