#pragma once

#include "app/colour_views.h"
#include "app/forms.h"
#include "app/measurement_state.h"
#include "app/platform_services.h"

#include <QString>
#include <memory>
#include <vector>

class QWidget;
class ApplicationEvents;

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
