#pragma once

#include "widgets/colour_views.h"
#include "app/forms.h"
#include "core/measurement_state.h"
#include "platform/platform_services.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class ApplicationEvents;
class SettingsSection;

// The running program: its shared state, its platform services and its
// windows. The application and the tests build it the same way.
class Program
{
public:
    explicit Program(PlatformServices services);
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Creates every window in start-up order, the main window first.
    void start();

    MeasurementState state;
    PlatformServices platform;
    Forms forms;
    // The windows whose fields the settings file keeps, in creation order.
    std::vector<SettingsSection *> settingsSections;
    ApplicationEvents *events() const { return m_events.get(); }
    // Windows that show the chosen colours, in creation order.
    std::vector<ColourView *> colourViews;

    // The link status text: the port window's status box.
    QString linkStatusText() const;

private:
    template <class W>
    W *create();

    std::unique_ptr<ApplicationEvents> m_events;
    std::vector<std::unique_ptr<QWidget>> m_windows; // in creation order
};
