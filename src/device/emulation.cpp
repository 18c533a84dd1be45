/*
 * Turns one phase into five sine codes: at 90 degrees input 1 gets 512 + 512 = 1024, at 270 it
 * gets 0.
 */
#include "device/emulation.h"

#include "core/input_switches.h"
#include "core/live_values.h"
#include "core/number_text.h"

#include <cmath>
#include <numbers>

int emulatedCode(double phaseDegrees, int k)
{
    const double radians = (phaseDegrees + 72.0 * (k - 1)) * std::numbers::pi / 180.0;
    return roundHalfEven(std::sin(radians) * 512.0) + 512;
}

bool Emulation::stepCodes(LiveValues &live, const InputSwitches &inputs)
{
    m_phase += 0.5;
    for (int k = 1; k <= ChannelCount; ++k) {
        live.codes[k] = inputs.inputOn(k) ? emulatedCode(m_phase, k) : 0;
        live.codeFresh[k] = true; // the emulation's codes are as fresh as they come
    }
    // Halves add exactly in a double, so a phase started at 0 equals 360.0 on step 720.
    if (m_phase == 360.0)
        m_phase = 0.0;
    return true;
}
