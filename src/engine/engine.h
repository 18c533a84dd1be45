#pragma once

#include "indicators/indicator_window.h"

#include <QObject>
#include <QTimer>
#include <memory>

class AcquisitionControls;
class AlarmLimits;
class ChartSurface;
class DetailLog;
class DetailLogControls;
class InputSwitches;
class MainWindowView;
class OutputRules;
class PollingLink;
class ReadingsView;
struct MeasurementState;
struct PlatformServices;

// The program's engine: the acquisition, emulation and supervision timers,
// the polling link with the box, the detail log and the ticks' steps. It owns
// no widget; it reads and shows through the small interfaces of core/ and
// supervision/, which the windows implement on the desktop and the settings
// file in the headless service.
class Engine final : public QObject
{
    Q_OBJECT
public:
    // controls and chart: the main window's readout column and chart, which
    // exist before the engine; no chart without a screen. Writes the detail
    // log's separator, closing the recording run left open in today's file,
    // and starts the supervision tick.
    Engine(MeasurementState &state, PlatformServices &platform, AcquisitionControls &controls,
           ChartSurface *chart);
    ~Engine() override;

    // The windows made after the engine that the ticks read and show on.
    // Without a screen there are no readings nor indicators to show.
    struct Windows {
        const InputSwitches *inputs = nullptr;
        ReadingsView *readings = nullptr;
        const IndicatorWindow::All *indicators = nullptr;
        OutputRules *outputs = nullptr;
        const AlarmLimits *alarms = nullptr;
        MainWindowView *main = nullptr;
    };
    void attachWindows(const Windows &windows) { m_windows = windows; }

    PollingLink &link() const { return *m_link; }
    DetailLog &detailLog() const { return *m_log; }
    // Acquisition takes the box's replies; emulation feeds made-up codes; the
    // supervision tick runs the output rules, the detail log and the alarms.
    QTimer *acquisitionTimer() { return &m_acquisitionTimer; }
    QTimer *emulationTimer() { return &m_emulationTimer; }
    QTimer *supervisionTimer() { return &m_supervisionTimer; }
    // Acquisition or emulation is running.
    bool running() const;

    // The voltage texts from the codes, one step of the chart, the emulation
    // step, the readings and the indicator texts.
    void acquisitionTick();
    // Clears the chart to its background and draws the grid afresh.
    void redrawChart();
    // The output rules and their letters, the detail log's step, the alarms.
    void supervisionTick();
    // Emulation on or off; either way the box's replies are no longer taken.
    void toggleEmulation();
    // The detail log's switch was clicked.
    void toggleRecording();

private:
    MeasurementState &m_state;
    PlatformServices &m_platform;
    AcquisitionControls &m_controls;
    ChartSurface *m_chart;
    QTimer m_acquisitionTimer;
    QTimer m_emulationTimer;
    QTimer m_supervisionTimer;
    std::unique_ptr<DetailLogControls> m_logControls;
    std::unique_ptr<PollingLink> m_link;
    std::unique_ptr<DetailLog> m_log;
    Windows m_windows;
};
