#pragma once

#include "core/acquisition_controls.h"
#include "core/input_switches.h"
#include "settings/readout_settings.h"

// What the engine's ticks read in the service, in the main window's place:
// the readout column's numbers and the recording switch from the settings
// record, and every input read, as the inputs window starts.
//
// While polling, the acquisition tick runs no faster than every
// PollingTickMs: without a chart its only work is the live voltages, which
// the supervision tick reads twice a second, and the box is polled at its own
// pace whatever the tick. Emulation keeps the set interval, since each tick
// is one step of its waves.
class ServiceControls final : public AcquisitionControls, public InputSwitches
{
public:
    static constexpr int PollingTickMs = 100;
    ServiceControls(const ReadoutSettings &readout, bool emulating);

    // AcquisitionControls
    const ReadoutNumbers &readout() const override { return m_readout; }
    QSize chartPanelSize() const override { return {}; }
    bool recordingOn() const override { return m_recording; }
    void setRecordingOn(bool on) override { m_recording = on; }
    // InputSwitches
    bool inputOn(int) const override { return true; }

    // New settings (read again): the recording switch follows the file.
    void useSettings(const ReadoutSettings &readout);

private:
    ReadoutNumbers m_readout;
    bool m_recording = false;
    bool m_emulating;
};
