#pragma once

#include <vector>

class DetailLog;
class PollingLink;
class QWidget;
class SettingsSection;
class TrayIcon;

// "Выход" (exit), in this order: every output off and the port closed, the
// day file's last lines handed to its writer (the detail log's destructor
// waits for it as the program ends), every window's settings saved, the notification-area icon
// removed, the main window closed (which ends the program). A save that fails raises AppError and
// ends the sequence there: the program stays open with nothing lost.
void runExitSequence(PollingLink &link, DetailLog &log,
                     const std::vector<SettingsSection *> &settingsSections, TrayIcon *tray,
                     QWidget &mainWindow);
