#include "service/service_controls.h"

#include "core/number_text.h"

#include <algorithm>

ServiceControls::ServiceControls(const ReadoutSettings &readout, bool emulating)
    : m_emulating(emulating)
{
    useSettings(readout);
}

void ServiceControls::useSettings(const ReadoutSettings &readout)
{
    m_readout = readout;
    m_recording = readout.recording;
}

QString ServiceControls::pollIntervalText() const
{
    if (m_emulating)
        return m_readout.pollInterval;
    // The engine reads a text that is not a number as 1000 ms.
    return QString::number(std::max(parseIntOr(m_readout.pollInterval, 1000), PollingTickMs));
}
