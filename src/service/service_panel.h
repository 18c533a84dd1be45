#pragma once

#include "core/acquisition_controls.h"
#include "core/input_switches.h"
#include "core/main_window_view.h"
#include "service/service_settings.h"
#include "supervision/supervision_rules.h"

#include <array>
#include <functional>

class PollingLink;
struct MeasurementState;

// The service's stand-in for the desktop program's windows: what the engine's
// ticks read comes from the settings, and what they show is kept (the
// voltage texts) or told as a line when it changes (an alarm raised or
// cleared). Every input is read, as the inputs window starts.
//
// While polling, the acquisition tick runs no faster than every
// PollingTickMs: without a chart its only work is the voltage texts, which
// the supervision tick reads twice a second, and the box is polled at its
// own pace whatever the tick. Emulation keeps the set interval, since each
// tick is one step of its waves.
class ServicePanel final : public AcquisitionControls,
                           public MainWindowView,
                           public InputSwitches,
                           public AlarmLimits
{
public:
    using Say = std::function<void(const QString &line)>;
    static constexpr int PollingTickMs = 100;
    ServicePanel(const ServiceSettings &settings, Say say, bool emulating);

    // ChannelTexts
    QString voltageText(int k) const override { return m_voltages.at(size_t(k - 1)); }
    QString fullScaleText() const override { return m_settings.fullScale; }
    // AcquisitionControls
    QString stepPixelsText() const override { return m_settings.stepPixels; }
    QString pollIntervalText() const override;
    QString gridLinesText() const override { return m_settings.gridLines; }
    QSize chartPanelSize() const override { return {}; }
    void showVoltage(int k, const QString &text) override { m_voltages.at(size_t(k - 1)) = text; }
    bool recordingOn() const override { return m_recording; }
    void setRecordingOn(bool on) override { m_recording = on; }
    // MainWindowView
    void showExtreme(int k, const QString &text, WinColor background) override;
    void showOutputState(int, const QString &) override {}
    QRect outerGeometry() const override { return {}; }
    QRect clientGeometry() const override { return {}; }
    // InputSwitches
    bool inputOn(int) const override { return true; }
    // AlarmLimits
    AlarmChannel alarm(int k, const QString &voltage) const override;

    // New settings (read again): the recording switch follows the file.
    void useSettings(const ServiceSettings &settings);

private:
    ServiceSettings m_settings;
    Say m_say;
    std::array<QString, 5> m_voltages;
    std::array<QString, 5> m_extremes; // as last shown
    bool m_recording = false;
    bool m_emulating;
};

// The outputs' rules from the settings, evaluated as the outputs window
// evaluates its fields.
class ServiceOutputs final : public OutputRules
{
public:
    ServiceOutputs(MeasurementState &state, MainWindowView &panel, PollingLink &link)
        : m_state(state), m_panel(panel), m_link(link)
    {
    }
    void useSettings(const OutputSettings &settings) { m_settings = settings; }
    void evaluateOutputs() override;

private:
    MeasurementState &m_state;
    MainWindowView &m_panel;
    PollingLink &m_link;
    OutputSettings m_settings;
    OutputEvaluation m_evaluation;
};
