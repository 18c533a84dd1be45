/*
 * Builds the running program and takes it down again. The main window comes first because the
 * engine is given its chart; the engine comes next because its live values and link go into the
 * commands and into later windows. Each window made here passes through addWindow, which owns it
 * and files it in the lists of colour views and settings sections. Once the windows exist, their
 * pointers go to the engine, which is then started. From there control arrives through Qt signals,
 * and the slots that call the engine are guarded by the error report.
 */
#include "app/program.h"

#include "app/desktop_readings.h"
#include "app/main_window.h"
#include "app/program_commands.h"
#include "chart/chart_image.h"
#include "chart/colours_window.h"
#include "desktop/about_box.h"
#include "desktop/tray_icon.h"
#include "device/polling_link.h"
#include "device/port_window.h"
#include "engine/engine.h"
#include "pictures/picture_viewer.h"
#include "settings/inputs_window.h"
#include "settings/offsets_window.h"
#include "settings/readings_window.h"
#include "settings/settings_file.h"
#include "settings/settings_section.h"
#include "supervision/alarms_window.h"
#include "supervision/outputs_window.h"
#include "widgets/bevel_panel.h"
#include "widgets/frame_pacer.h"
#include "widgets/hints.h"

#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <type_traits>

Program::Program(PlatformServices services)
    : platform(std::move(services)), m_events(std::make_unique<ApplicationEvents>())
{
}

Program::~Program()
{
    // Later windows may refer to earlier ones: destroy in reverse order. The
    // engine outlives them: some hold its link.
    commands.reset(); // with the history window it made
    tray.reset();
    // Popping from the back fixes the order: C++ does not promise in which order a vector destroys
    // its own elements. The engine is a member, so it is destroyed only after this body has ended.
    while (!m_ownedWindows.empty())
        m_ownedWindows.pop_back();
}

// W must be the window's concrete class. Both base checks are made at compile time on W, so a
// window handed over as a plain QWidget pointer would be owned but would join neither list.
// MainWindow has both bases and joins both.
template <class W> W *Program::addWindow(std::unique_ptr<W> window)
{
    // Taken before the move below, which leaves the unique_ptr empty.
    W *raw = window.get();
    new FramePacer(raw); // owned by the window
    m_ownedWindows.push_back(std::move(window));
    if constexpr (std::is_base_of_v<ColourView, W>)
        colourViews.push_back(raw);
    if constexpr (std::is_base_of_v<SettingsSection, W>)
        settingsSections.push_back(raw);
    return raw;
}

IndicatorWindow *Program::addIndicator(int channel)
{
    IndicatorWindow *w = addWindow(std::make_unique<IndicatorWindow>(
        state, platform, *windows.mainWindow, indicators, channel));
    // Channels count from 1 and slots from 0, so channel 3 goes into slot 2. A channel outside the
    // array makes at() throw instead of writing past its end.
    indicators.at(std::size_t(channel - 1)) = w;
    return w;
}

void Program::start()
{
    // The record starts zero-filled; the main window gives it its start values
    // before any other window exists, and each later window reads them.
    state = SharedSettings{};
    // addWindow appends to these two lists, so they have to be empty before the first window is
    // added.
    colourViews.clear();
    settingsSections.clear();
    indicators = {};
    removeStaleSettingsTemporaries();
    // The settings file is read once, and each window loads its fields from
    // that record. One that cannot be read is reported; start-up goes on
    // with every window's defaults.
    std::optional<SettingsRecord> record;
    // The record is assigned only if the read returns. After an error it stays empty, which the
    // windows take as having no settings file.
    runGuarded(*platform.errors, [&record] { record = readSettingsRecord(); });
    MainWindow *main = windows.mainWindow =
        addWindow(std::make_unique<MainWindow>(state, platform, record));
    // The tray service may be absent; tray then stays null, and the commands receive that null and
    // test for it.
    if (TrayShell *shell = platform.tray.get())
        tray = std::make_unique<TrayIcon>(*shell, *main, *main->trayMenu, main->windowIcon(),
                                          main->windowTitle());
    engine = std::make_unique<Engine>(state, platform, *main, &main->chartImage->chart());
    LiveValues &live = engine->live();
    main->showLiveValues(live);
    commands = std::make_unique<ProgramCommands>(CommandContext{
        *engine, windows, platform, state, settingsSections, indicators, tray.get()});
    commands->connectTo(*main);
    ErrorReport &errors = *platform.errors;
    Engine *e = engine.get();
    // The port window does not exist yet. That is fine, because the slot names the member of
    // ProgramWindows and reads its pointer only when the signal arrives.
    QObject::connect(&engine->link(), &PollingLink::portWindowWanted, commands.get(),
                     &ProgramCommands::show<&ProgramWindows::portWindow>);
    QObject::connect(main->recordingSwitch, &BevelPanel::clicked, e,
                     guarded(errors, [e] { e->toggleRecording(); }));
    QObject::connect(main->supervisionButton, &QPushButton::clicked, e,
                     guarded(errors, [e] { e->supervisionTick(); }));
    QObject::connect(main->acquisitionButton, &QPushButton::clicked, e,
                     guarded(errors, [e] { e->acquisitionTick(); }));
    QObject::connect(main->redrawButton, &QPushButton::clicked, e,
                     guarded(errors, [e] { e->redrawChart(); }));
    QObject::connect(main->redrawPanel, &BevelPanel::clicked, e,
                     guarded(errors, [e] { e->redrawChart(); }));
    // The main window is the context object, so Qt drops this connection when that window is
    // destroyed. The event source lives longer, and refreshStatus uses the window.
    QObject::connect(m_events.get(), &ApplicationEvents::hintChanged, main,
                     [this] { refreshStatus(); });

    windows.portWindow = addWindow(std::make_unique<PortWindow>(state, platform, engine->link()));
    windows.inputsWindow = addWindow(std::make_unique<InputsWindow>(state, platform));
    windows.pictureViewer = addWindow(std::make_unique<PictureViewer>(platform));
    windows.coloursWindow =
        addWindow(std::make_unique<ColoursWindow>(state, platform, colourViews));
    QObject::connect(windows.coloursWindow, &ColoursWindow::redrawWanted, e,
                     guarded(errors, [e] { e->redrawChart(); }));
    windows.offsetsWindow =
        addWindow(std::make_unique<OffsetsWindow>(state, platform, *main, record));
    windows.readingsWindow = addWindow(
        std::make_unique<ReadingsWindow>(state, platform, *main, live, settingsSections, record));
    windows.alarmsWindow =
        addWindow(std::make_unique<AlarmsWindow>(state, platform, *main, record));
    windows.aboutBox = addWindow(std::make_unique<AboutBox>(platform));
    for (int channel = 1; channel <= ChannelCount; ++channel)
        addIndicator(channel);
    windows.outputsWindow = addWindow(std::make_unique<OutputsWindow>(
        state, platform, *main, live, engine->link(), record)); // the last window
    Engine::Windows ticked{.inputs = windows.inputsWindow,
                           .readings = windows.readingsWindow,
                           .outputs = windows.outputsWindow,
                           .alarms = windows.alarmsWindow,
                           .main = main,
                           .readingSource = desktopReadings(*this)};
    // Copies the pointers, so it has to follow the loop that creates the indicators; before it the
    // slots would still be null.
    std::copy(indicators.begin(), indicators.end(), ticked.indicators.begin());
    // Comes after the last window, since the engine receives pointers to them here.
    engine->start(ticked);
    // Fill the status panels once; from now on they follow the hint.
    refreshStatus();
}

void Program::refreshStatus()
{
    // Needs both the main window and the engine, whose live values supply the link text, so it can
    // run only after start has made them.
    windows.mainWindow->showStatus(m_events->hint(), linkStatusText(),
                                   platform.clock->now().date());
}

IndicatorWindow *Program::indicator(int channel) const
{
    return indicators.at(std::size_t(channel - 1));
}

QString Program::linkStatusText() const
{
    return engine->live().linkStatus;
}
