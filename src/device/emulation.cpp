#include "device/emulation.h"

#include "core/live_values.h"
#include "core/number_text.h"
#include "core/shared_settings.h"
#include "core/voltage.h"

#include <cmath>
#include <numbers>

int emulatedCode(double phaseDegrees, int k)
{
    const double radians = (phaseDegrees + 72.0 * (k - 1)) * std::numbers::pi / 180.0;
    return roundHalfEven(std::sin(radians) * 512.0) + 512;
}

void Emulation::step(LiveValues &live, const SharedSettings &settings, const EmulationIO &io)
{
    m_phase += 0.5;
    for (int k = 1; k <= ChannelCount; ++k) {
        live.codes[k] = emulatedCode(m_phase, k);
        if (!io.inputEnabled(k))
            live.codes[k] = 0;
        live.codeFresh[k] = true; // the emulation's codes are as fresh as they come
        const int fullScale = parseIntStrict(io.fullScaleText());
        live.voltageTexts[k] =
            formatVoltage(codeToVolts(live.codes[k], settings.OffsetStep[k], fullScale));
        live.voltageFresh[k] = true;
    }
    if (m_phase == 360.0)
        m_phase = 0.0;
}
