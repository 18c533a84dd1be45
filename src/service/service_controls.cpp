#include "service/service_controls.h"

#include <algorithm>

ServiceControls::ServiceControls(const ReadoutSettings &readout, bool emulating)
    : m_emulating(emulating)
{
    useSettings(readout);
}

void ServiceControls::useSettings(const ReadoutSettings &readout)
{
    m_readout = readout.numbers;
    m_recording = readout.recording;
    // The engine takes an interval that is not a number as 1000 ms.
    if (!m_emulating)
        m_readout.pollInterval =
            std::max(readout.numbers.pollInterval.valueOr(1000), PollingTickMs);
}
