#pragma once

#include <QString>
#include <functional>

struct MeasurementState;

// Five sine waves 72 degrees apart stand in for the box.

// The code of input k (1..5) at a phase in degrees: 0..1024, 1024 at the crest.
int emulatedCode(double phaseDegrees, int k);

// What the emulation step reads and writes outside the shared state.
struct EmulationIO {
    std::function<bool(int k)> inputEnabled;
    std::function<QString()> fullScaleText; // parsed strictly
    std::function<void(int k, const QString &text)> setVoltageText;
};

// One step inside the chart tick: advance the phase, set the five codes and
// voltage texts, wrap at 360. A full scale that is not an integer raises the
// conversion error at channel 1, after its code is set; the phase has advanced
// and is not wrapped then.
void stepEmulation(MeasurementState &state, const EmulationIO &io);
