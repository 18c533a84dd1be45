#pragma once

#include "app/program_windows.h"
#include "indicators/indicator_window.h"

#include <vector>

class Engine;
class SettingsSection;
class TrayIcon;
struct PlatformServices;
struct SharedSettings;

// What the commands reach: the engine, the windows, the machine's services,
// the colours the history is drawn in, the windows whose fields the settings
// file keeps, the indicators and the notification-area icon. The program
// fills it before it makes the windows, which it then fills in.
struct CommandContext {
    Engine &engine;
    const ProgramWindows &windows;
    PlatformServices &platform;
    const SharedSettings &settings;
    const std::vector<SettingsSection *> &settingsSections;
    const IndicatorWindow::All &indicators;
    TrayIcon *tray; // null where the desktop has no notification area
};
