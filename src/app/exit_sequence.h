#pragma once

#include <vector>

class PollingLink;
class QWidget;
class SettingsSection;
class TrayIcon;

// "Выход" (exit), in this order: every output off and the port closed, every
// window's settings saved, the notification-area icon removed, the main
// window closed (which ends the program). A save that fails raises AppError
// and ends the sequence there: the program stays open with nothing lost.
void runExitSequence(PollingLink &link, const std::vector<SettingsSection *> &settingsSections,
                     TrayIcon *tray, QWidget &mainWindow);
