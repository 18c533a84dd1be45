#include "engine/engine.h"

#include "chart/chart_grid.h"
#include "chart/chart_tick.h"
#include "core/acquisition_controls.h"
#include "core/colors.h"
#include "core/indicator_view.h"
#include "core/input_switches.h"
#include "core/number_text.h"
#include "core/readings_view.h"
#include "core/shared_settings.h"
#include "core/voltage.h"
#include "daylog/detail_log.h"
#include "daylog/detail_log_controls.h"
#include "device/polling_link.h"
#include "indicators/indicator_text.h"
#include "platform/clock.h"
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

// What the detail log reads besides the live values: the main window's
// full-scale box and switch, and whether the engine runs.
class EngineLogControls final : public DetailLogControls
{
public:
    EngineLogControls(AcquisitionControls &controls, const Engine &engine)
        : m_controls(controls), m_engine(engine)
    {
    }
    TypedNumber<int> fullScale() const override { return m_controls.fullScale(); }
    bool recordingOn() const override { return m_controls.recordingOn(); }
    void setRecordingOn(bool on) override { m_controls.setRecordingOn(on); }
    bool running() const override { return m_engine.running(); }

private:
    AcquisitionControls &m_controls;
    const Engine &m_engine;
};

} // namespace

Engine::Engine(SharedSettings &settings, PlatformServices &platform, AcquisitionControls &controls,
               ChartSurface *chart, LogStart logStart)
    : m_settings(settings), m_platform(platform), m_controls(controls), m_chart(chart)
{
    m_acquisitionTimer.setObjectName(QStringLiteral("Timer1"));
    m_acquisitionTimer.setInterval(50);
    m_emulationTimer.setObjectName(QStringLiteral("Timer2"));
    m_emulationTimer.setInterval(50);
    m_supervisionTimer.setObjectName(QStringLiteral("Timer3"));
    m_supervisionTimer.setInterval(500);

    ErrorReport &errors = *platform.errors;
    m_link = std::make_unique<PollingLink>(m_live, *platform.serial, m_acquisitionTimer,
                                           m_emulationTimer, errors);
    m_logControls = std::make_unique<EngineLogControls>(controls, *this);
    if (!platform.files)
        platform.files = std::make_unique<DiskFileReplacer>();
    m_log = std::make_unique<DetailLog>(m_live, *m_logControls, *platform.clock, errors,
                                        *platform.files);

    for (QTimer *tick : {&m_acquisitionTimer, &m_emulationTimer})
        connect(tick, &QTimer::timeout, this, guarded(errors, [this] { acquisitionTick(); }));
    connect(&m_supervisionTimer, &QTimer::timeout, this,
            guarded(errors, [this] { supervisionTick(); }));
    // Stop closes the recording run.
    connect(m_link.get(), &PollingLink::stopped, this,
            guarded(errors, [this] { m_log->writeSeparator(true); }));
    connect(m_link.get(), &PollingLink::statusChanged, this,
            [this](const QString &text) { m_live.linkStatus = text; });
    if (logStart == LogStart::AtOnce)
        openLog();
}

void Engine::openLog()
{
    if (m_logOpen)
        return;
    m_logOpen = true;
    m_log->removeStaleTemporaries();
    m_log->recoverJournals();
    m_log->writeSeparator(true);
}

Engine::~Engine() = default;

void Engine::start(const Windows &windows)
{
    m_windows = windows;
    m_supervisionTimer.start();
}

const CodeSource &Engine::codeSource() const
{
    // The emulation's timer runs while it stands in for the box; starting
    // polling stops it.
    if (m_emulationTimer.isActive())
        return m_emulation;
    return *m_link;
}

CodeSource &Engine::codeSource()
{
    return const_cast<CodeSource &>(std::as_const(*this).codeSource());
}

bool Engine::running() const
{
    return m_acquisitionTimer.isActive() || m_emulationTimer.isActive();
}

template <class Steps> void Engine::runTick(const Steps &steps)
{
    try {
        steps();
    } catch (...) {
        endTick();
        throw;
    }
    endTick();
}

void Engine::endTick()
{
    m_live.snapshot = makeSnapshot();
    m_live.tickDone();
}

LiveSnapshot Engine::makeSnapshot() const
{
    const ReadingSource &readings = m_windows.readingSource;
    LiveSnapshot s;
    s.time = m_platform.clock->now();
    s.linkStatus = m_live.linkStatus;
    s.readingsLive = readingsLive();
    for (int k = 1; k <= ChannelCount; ++k) {
        LiveSnapshot::Input &input = s.inputs[k];
        input.volts = m_live.volts[k].value();
        input.value = readings.value ? readings.value(k) : std::nullopt;
        input.unit = readings.unit ? readings.unit(k) : QString();
        input.alarm = m_live.extremes[k];
        input.alarmOn = readings.alarmOn && readings.alarmOn(k);
    }
    for (int n = 1; n <= OutputCount; ++n)
        s.outputsOn[n] = m_live.outputSwitchedOn(n);
    s.replies = m_link->repliesStored();
    s.lateReplies = m_link->overdueReplies();
    s.logLines = m_log->linesLogged();
    return s;
}

void Engine::acquisitionTick()
{
    runTick([this] { acquisitionSteps(); });
}

void Engine::workOutVolts(int fullScale, const InputSwitches &inputs)
{
    // To the 15 digits the voltage boxes show: what every reader takes.
    for (int k = 1; k <= ChannelCount; ++k) {
        m_live.volts[k] = shownValue(
            static_cast<double>(codeToVolts(m_live.codes[k], m_settings.OffsetStep[k], fullScale)));
        m_live.voltageFresh[k] = m_live.codeFresh[k] || !inputs.inputOn(k);
    }
}

void Engine::acquisitionSteps()
{
    LiveValues &live = m_live;
    const ReadoutNumbers &readout = m_controls.readout();
    const InputSwitches &inputs = *m_windows.inputs;

    // 1. Step and interval, as the readout column holds them now.
    const int step = readout.stepPixels.valueOr(1);
    int interval = readout.pollInterval.valueOr(1000);
    if (interval <= 0) // a negative interval ticks at 1 ms like 0
        interval = 1;
    setTickInterval(m_acquisitionTimer, interval);
    setTickInterval(m_emulationTimer, interval);

    // 2. Voltages; a switched-off input reads 0.
    for (int k = 1; k <= ChannelCount; ++k)
        if (!inputs.inputOn(k))
            live.codes[k] = 0;
    workOutVolts(readout.fullScale.valueOr(10), inputs);

    // 3.-8. Redraw when due, traces, scroll, time ruler, clock label.
    if (m_chart)
        chartTick(chartTickInput(m_settings, live, step, m_controls.chartPanelSize(),
                                 readout.gridLines, readout.fullScale, m_platform.clock->now()),
                  *m_chart);

    // 9. The code source's step (the emulation's waves); its codes' voltages
    // take a full scale that is not a number as the conversion error.
    if (codeSource().stepCodes(live, inputs))
        workOutVolts(readout.fullScale.strictValue(), inputs);

    // 10. Readings in the user's units.
    if (!m_windows.readings)
        return;
    ReadingsView &readings = *m_windows.readings;
    readings.updateReadings();

    // 11. Indicator texts.
    for (int k = 1; k <= ChannelCount; ++k)
        if (IndicatorView *indicator = m_windows.indicators.at(std::size_t(k - 1)))
            indicator->showReading(indicatorText(live.readings[k], readings.unitText(k)),
                                   toQColor(m_settings.ChannelColor[k]));
}

void Engine::redrawChart()
{
    if (!m_chart)
        return;
    const ReadoutNumbers &readout = m_controls.readout();
    ::redrawChart(chartGridInput(m_settings, m_controls.chartPanelSize(), readout.gridLines,
                                 readout.fullScale),
                  *m_chart);
}

bool Engine::readingsLive() const
{
    return m_live.voltagesFresh() && codeSource().answering();
}

void Engine::supervisionTick()
{
    const bool hold = m_holdWhileNotLive && !readingsLive();
    if (hold != m_holding) {
        m_holding = hold;
        if (hold) // the seconds held are no missing lines
            m_log->stepsPaused();
        emit holdingChanged(hold);
    }
    if (hold) {
        endTick();
        return;
    }
    openLog();
    runTick([this] {
        ::supervisionTick(
            *m_windows.outputs, [this] { m_log->logReadings(); }, *m_windows.alarms, m_live,
            m_windows.main, *m_platform.tone);
    });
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
