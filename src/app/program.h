#pragma once

#include "app/program_windows.h"
#include "core/shared_settings.h"
#include "indicators/indicator_window.h"
#include "platform/platform_services.h"
#include "widgets/colour_views.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class ApplicationEvents;
class Engine;
class ProgramCommands;
class SettingsSection;
class TrayIcon;

// The running program: its shared state, its platform services, its engine,
// its windows and the commands that join them. The one place that creates
// and wires everything; the application and the tests build it the same way.
class Program
{
public:
    explicit Program(PlatformServices services);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Creates every window in start-up order, the main window first, and the
    // engine right after the main window, whose boxes it reads.
    void start();

    SharedSettings state;
    PlatformServices platform;
    ProgramWindows windows;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ProgramCommands> commands;
    // The main window's icon in the notification area; null where the
    // platform has none.
    std::unique_ptr<TrayIcon> tray;
    // The windows whose fields the settings file keeps, in creation order.
    std::vector<SettingsSection *> settingsSections;
    ApplicationEvents *events() const { return m_events.get(); }
    // Windows that show the chosen colours, in creation order.
    std::vector<ColourView *> colourViews;
    IndicatorWindow::All indicators{};
    // The indicator window of channel 1..5.
    IndicatorWindow *indicator(int channel) const;

    // The link status text, as the live values hold it.
    QString linkStatusText() const;
    // The main window's status bar: the hint, the link status, the date.
    void refreshStatus();

private:
    template <class W> W *addWindow(std::unique_ptr<W> window);
    IndicatorWindow *addIndicator(int channel);

    std::unique_ptr<ApplicationEvents> m_events;
    std::vector<std::unique_ptr<QWidget>> m_ownedWindows; // in creation order
};
