#include "app/exit_sequence.h"

#include "daylog/detail_log.h"
#include "desktop/tray_icon.h"
#include "device/polling_link.h"
#include "settings/settings_file.h"

#include <QWidget>

void runExitSequence(PollingLink &link, DetailLog &log,
                     const std::vector<SettingsSection *> &settingsSections, TrayIcon *tray,
                     QWidget &mainWindow)
{
    link.switchOffAndClose();
    // Handed to the writer, not waited for: the log's destructor waits as
    // the program ends, when no tick is left to hold up.
    log.startWriting();
    saveSettingsOf(settingsSections);
    // No icon is left behind in the notification area for a program gone.
    if (tray && tray->iconShown())
        tray->remove();
    mainWindow.close();
}
