#pragma once

#include "core/channel_count.h"
#include "core/live_values.h"
#include "core/reading_source.h"
#include "device/emulation.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <memory>
#include <utility>

class AcquisitionControls;
class AlarmLimits;
class ChartSurface;
class DetailLog;
class DetailLogControls;
class IndicatorView;
class InputSwitches;
class MainWindowView;
class OutputRules;
class PollingLink;
class ReadingsView;
struct SharedSettings;
struct PlatformServices;

// The program's engine: the acquisition, emulation and supervision timers,
// the polling link with the box, the emulation, the detail log, the ticks'
// steps, and the live values they work out (`live()`), which it owns. It
// includes no widget: it reads and shows through the small interfaces of
// core/ and supervision/, which the windows implement on the desktop and the
// settings file in the headless service.
class Engine final : public QObject
{
    Q_OBJECT
public:
    // When the detail log first touches the day files: at once (the
    // desktop), or at the first supervision tick that is not held (the
    // service), so that an instance refused the device never writes into a
    // day file another one keeps.
    enum class LogStart { AtOnce, WhenLive };

    // controls and chart: the main window's readout column and chart, which
    // exist before the engine; no chart without a screen. Opens the detail
    // log (openLog) as logStart says. No timer runs until start().
    Engine(SharedSettings &settings, PlatformServices &platform, AcquisitionControls &controls,
           ChartSurface *chart, LogStart logStart = LogStart::AtOnce);
    ~Engine() override;

    // What the ticks read and show on that is made after the engine. Without
    // a screen there is no main window, readings window nor indicator (null).
    struct Windows {
        const InputSwitches *inputs = nullptr;
        ReadingsView *readings = nullptr;
        std::array<IndicatorView *, ChannelCount> indicators{};
        OutputRules *outputs = nullptr;
        const AlarmLimits *alarms = nullptr;
        MainWindowView *main = nullptr;
        // The readings in the user's units for each tick's snapshot.
        ReadingSource readingSource;
    };
    // Takes the windows and starts the supervision tick.
    void start(const Windows &windows);

    // New readings in the user's units (the service's settings read again).
    void useReadings(ReadingSource readings) { m_windows.readingSource = std::move(readings); }

    // The box's live values; `LiveValues::changed` once per tick, with the
    // tick's `LiveValues::snapshot`.
    LiveValues &live() { return m_live; }
    const LiveValues &live() const { return m_live; }
    PollingLink &link() const { return *m_link; }
    DetailLog &detailLog() const { return *m_log; }
    Emulation &emulation() { return m_emulation; }
    // Where the codes come from now: the link, or the emulation while it runs.
    const CodeSource &codeSource() const;
    CodeSource &codeSource();
    // Acquisition takes the box's replies; emulation feeds made-up codes; the
    // supervision tick runs the output rules, the detail log and the alarms.
    QTimer *acquisitionTimer() { return &m_acquisitionTimer; }
    QTimer *emulationTimer() { return &m_emulationTimer; }
    QTimer *supervisionTimer() { return &m_supervisionTimer; }
    // Acquisition or emulation is running.
    bool running() const;
    // The live voltages are the box's own and current: each from a code read
    // since the port opened or polling started (or made by the emulation),
    // and the code source answers in time (`CodeSource::answering`).
    bool readingsLive() const;
    // The service's rule: while the readings are not live, the supervision
    // tick does nothing (no output switched, no line logged, no alarm
    // checked). The desktop logs what it shows, live or not.
    void setHoldWhileNotLive(bool hold) { m_holdWhileNotLive = hold; }
    bool holding() const { return m_holding; }

    // The voltages from the codes, one step of the chart, the code source's
    // step, the readings and the indicator texts.
    void acquisitionTick();
    // Clears the chart to its background and draws the grid afresh.
    void redrawChart();
    // The output rules and their letters, the detail log's step, the alarms.
    void supervisionTick();
    // The detail log's start, once: stale temporaries of the day files gone,
    // the journals a kill left taken in, the separator that closes the
    // recording run left open in today's file.
    void openLog();
    // Emulation on or off (the code source the emulation, or the link
    // again); either way the box's replies are no longer taken.
    void toggleEmulation();
    // The detail log's switch was clicked.
    void toggleRecording();
    // The end of every tick: the live values summed up in the tick's
    // snapshot, then `LiveValues::changed`.
    void endTick();

signals:
    // The supervision tick began or stopped holding (setHoldWhileNotLive).
    void holdingChanged(bool holding);

private:
    void acquisitionSteps();
    // Each channel's voltage from its code, the offsets and the full scale,
    // fresh when its code is (or its input is off: 0 by choice).
    void workOutVolts(int fullScale, const InputSwitches &inputs);
    // Runs a tick's steps, then ends the tick: also when a step ended it with
    // an error, since the steps before it wrote.
    template <class Steps> void runTick(const Steps &steps);
    LiveSnapshot makeSnapshot() const;

    SharedSettings &m_settings;
    PlatformServices &m_platform;
    AcquisitionControls &m_controls;
    ChartSurface *m_chart;
    LiveValues m_live;
    Emulation m_emulation;
    QTimer m_acquisitionTimer;
    QTimer m_emulationTimer;
    QTimer m_supervisionTimer;
    std::unique_ptr<DetailLogControls> m_logControls;
    std::unique_ptr<PollingLink> m_link;
    std::unique_ptr<DetailLog> m_log;
    Windows m_windows;
    bool m_holdWhileNotLive = false;
    bool m_holding = false;
    bool m_logOpen = false;
};
