#include "engine/engine.h"

#include "chart/chart_grid.h"
#include "chart/chart_tick.h"
#include "core/acquisition_controls.h"
#include "core/colors.h"
#include "core/input_switches.h"
#include "core/number_text.h"
#include "core/readings_view.h"
#include "core/voltage.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_controls.h"
#include "device/emulation.h"
#include "device/polling_link.h"
#include "platform/error_report.h"
#include "platform/platform_services.h"
#include "supervision/supervision_tick.h"

namespace {

// Short intervals need the precise timer to keep their pace. Setting the
// interval restarts a running timer, so an unchanged one is left alone: the
// ticks then keep their pace instead of waiting a whole interval after each.
void setTickInterval(QTimer &timer, int ms)
{
    if (timer.interval() == ms)
        return;
    timer.setTimerType(ms < 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    timer.setInterval(ms);
}

// What the detail log reads: the main window's boxes and switch, and whether
// the engine runs.
class EngineLogControls final : public DetailLogControls
{
public:
    EngineLogControls(AcquisitionControls &controls, const Engine &engine)
        : m_controls(controls), m_engine(engine)
    {
    }
    QString voltageText(int channel) const override { return m_controls.voltageText(channel); }
    QString fullScaleText() const override { return m_controls.fullScaleText(); }
    bool recordingOn() const override { return m_controls.recordingOn(); }
    void setRecordingOn(bool on) override { m_controls.setRecordingOn(on); }
    bool running() const override { return m_engine.running(); }

private:
    AcquisitionControls &m_controls;
    const Engine &m_engine;
};

} // namespace

Engine::Engine(MeasurementState &state, PlatformServices &platform, AcquisitionControls &controls,
               ChartSurface *chart)
    : m_state(state), m_platform(platform), m_controls(controls), m_chart(chart)
{
    m_acquisitionTimer.setObjectName(QStringLiteral("Timer1"));
    m_acquisitionTimer.setInterval(50);
    m_emulationTimer.setObjectName(QStringLiteral("Timer2"));
    m_emulationTimer.setInterval(50);
    m_supervisionTimer.setObjectName(QStringLiteral("Timer3"));
    m_supervisionTimer.setInterval(500);
    m_supervisionTimer.start();

    ErrorReport &errors = *platform.errors;
    m_link = std::make_unique<PollingLink>(state, *platform.serial, m_acquisitionTimer,
                                           m_emulationTimer, errors);
    m_logControls = std::make_unique<EngineLogControls>(controls, *this);
    m_log = std::make_unique<DetailLog>(state, *m_logControls, *platform.clock, errors);
    m_log->removeStaleTemporaries();

    for (QTimer *tick : {&m_acquisitionTimer, &m_emulationTimer})
        connect(tick, &QTimer::timeout, this, guarded(errors, [this] { acquisitionTick(); }));
    connect(&m_supervisionTimer, &QTimer::timeout, this,
            guarded(errors, [this] { supervisionTick(); }));
    // Stop closes the recording run.
    connect(m_link.get(), &PollingLink::stopped, this,
            guarded(errors, [this] { m_log->writeSeparator(true); }));
    m_state.DetailLines.clear();
    m_log->writeSeparator(true);
}

Engine::~Engine() = default;

bool Engine::running() const
{
    return m_acquisitionTimer.isActive() || m_emulationTimer.isActive();
}

void Engine::acquisitionTick()
{
    MeasurementState &s = m_state;
    AcquisitionControls &controls = m_controls;
    const InputSwitches &inputs = *m_windows.inputs;

    // 1. Step and interval, read afresh at every tick.
    s.StepX = parseIntOr(controls.stepPixelsText(), 1);
    s.PollInterval = parseIntOr(controls.pollIntervalText(), 1000);
    if (s.PollInterval <= 0) // a negative interval ticks at 1 ms like 0
        s.PollInterval = 1;
    setTickInterval(m_acquisitionTimer, s.PollInterval);
    setTickInterval(m_emulationTimer, s.PollInterval);

    // 2. Voltage texts; a switched-off input reads 0. The full-scale box is
    // read once: nothing in a tick changes it.
    const QString fullScaleText = controls.fullScaleText();
    const int fullScale = parseIntOr(fullScaleText, 10);
    for (int k = 1; k <= 5; ++k) {
        if (!inputs.inputOn(k))
            s.RawCode[k] = 0;
        controls.showVoltage(k,
                             formatVoltage(codeToVolts(s.RawCode[k], s.OffsetStep[k], fullScale)));
    }

    // 3.-8. Redraw when due, traces, scroll, time ruler, clock label.
    if (m_chart)
        chartTick(s,
                  chartTickInput(s, controls.chartPanelSize(), controls.gridLinesText(),
                                 fullScaleText, m_platform.clock->now()),
                  *m_chart);

    // 9. Emulation.
    if (m_emulationTimer.isActive()) {
        stepEmulation(
            s, EmulationIO{
                   [&inputs](int k) { return inputs.inputOn(k); },
                   [&fullScaleText] { return fullScaleText; },
                   [&controls](int k, const QString &text) { controls.showVoltage(k, text); },
               });
    }

    // 10. Readings in the user's units.
    if (!m_windows.readings)
        return;
    ReadingsView &readings = *m_windows.readings;
    readings.updateReadings();

    // 11. Indicator texts.
    for (int k = 1; k <= 5 && m_windows.indicators; ++k) {
        IndicatorWindow *indicator = m_windows.indicators->at(std::size_t(k - 1));
        indicator->setReading(indicatorText(s.Reading[k], readings.unitText(k)));
        indicator->showChannelColour(k, toQColor(s.ChannelColor[k]));
    }
}

void Engine::redrawChart()
{
    if (!m_chart)
        return;
    ::redrawChart(m_state,
                  chartGridInput(m_state, m_controls.chartPanelSize(), m_controls.gridLinesText(),
                                 m_controls.fullScaleText()),
                  *m_chart);
}

void Engine::supervisionTick()
{
    ::supervisionTick(
        *m_windows.outputs, [this] { m_log->logReadings(); }, *m_windows.alarms, *m_windows.main,
        *m_platform.tone);
}

void Engine::toggleEmulation()
{
    if (m_emulationTimer.isActive())
        m_emulationTimer.stop();
    else
        m_emulationTimer.start();
    m_acquisitionTimer.stop();                      // replies are no longer taken
    m_link->showStatus(QStringLiteral("Эмуляция")); // "emulation"
    if (!running())
        m_log->writeSeparator(false);
}

void Engine::toggleRecording()
{
    m_log->toggleRecording();
}
