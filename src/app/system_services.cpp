/*
 * Gathers heap-built service objects into one bundle and hands it over by value, so the caller
 * ends up owning them.
 */
#include "app/system_services.h"

#include "core/regional_settings.h"
#include "help/window_help_system.h"
#include "platform/qt_serial_service.h"
#include "widgets/error_report_window.h"

#include <QCoreApplication>

PlatformServices systemServices()
{
    useRegionalNumbers();
    PlatformServices s;
    s.desktop = std::make_unique<ScreenDesktop>();
    s.clock = std::make_unique<SystemClock>();
    s.tone = makeSystemTone();
    s.errors = std::make_unique<ErrorReportWindow>();
    s.serial = std::make_unique<QtSerialService>();
    s.tray = makeSystemTrayShell();
    // The folder is that of the running executable, not the working directory.
    s.help = std::make_unique<WindowHelpSystem>(QCoreApplication::applicationDirPath());
    return s;
}
