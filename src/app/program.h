#pragma once

#include "app/forms.h"
#include "core/measurement_state.h"
#include "indicators/indicator_window.h"
#include "platform/platform_services.h"
#include "widgets/colour_views.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class ApplicationEvents;
class DetailLog;
class PollingLink;
class SettingsSection;

// The running program: its shared state, its platform services, its engine
// (the link with the box and the detail log) and its windows. The one place
// that creates and wires everything; the application and the tests build it
// the same way.
class Program
{
public:
    explicit Program(PlatformServices services);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Creates every window in start-up order, the main window first, and the
    // engine right after the main window, whose timers drive it.
    void start();

    MeasurementState state;
    PlatformServices platform;
    Forms forms;
    std::unique_ptr<PollingLink> link;
    std::unique_ptr<DetailLog> detailLog;
    // The windows whose fields the settings file keeps, in creation order.
    std::vector<SettingsSection *> settingsSections;
    ApplicationEvents *events() const { return m_events.get(); }
    // Windows that show the chosen colours, in creation order.
    std::vector<ColourView *> colourViews;
    IndicatorWindow::All indicators{};

    // The link status text: the port window's status box.
    QString linkStatusText() const;

private:
    template <class W> W *add(std::unique_ptr<W> window);
    template <class W> W *indicator(int k);

    std::unique_ptr<ApplicationEvents> m_events;
    std::vector<std::unique_ptr<QWidget>> m_windows; // in creation order
};
