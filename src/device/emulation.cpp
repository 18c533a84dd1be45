#include "device/emulation.h"

#include "core/measurement_state.h"
#include "core/number_text.h"
#include "core/voltage.h"

#include <cmath>
#include <numbers>

int emulatedCode(double phaseDegrees, int k)
{
    const double radians = (phaseDegrees + 72.0 * (k - 1)) * std::numbers::pi / 180.0;
    return roundHalfEven(std::sin(radians) * 512.0) + 512;
}

void stepEmulation(MeasurementState &state, const EmulationIO &io)
{
    state.EmuPhase += 0.5;
    for (int k = 1; k <= 5; ++k) {
        state.RawCode[k] = emulatedCode(state.EmuPhase, k);
        if (!io.inputEnabled(k))
            state.RawCode[k] = 0;
        const int fullScale = parseIntStrict(io.fullScaleText());
        io.setVoltageText(
            k, formatVoltage(codeToVolts(state.RawCode[k], state.OffsetStep[k], fullScale)));
    }
    if (state.EmuPhase == 360.0)
        state.EmuPhase = 0.0;
}
