#pragma once

#include "platform/tray_shell.h"

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;
class QWidget;

// The main window folded into the notification area: an icon while the window
// is hidden, a click on it to bring the window back, and the icon's own menu,
// which the desktop opens on a right click. Everything else of the program runs on while the window
// is hidden.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    // icon and tip: the program's icon and the main window's title.
    TrayIcon(TrayShell &shell, QWidget &main, QMenu &menu, QIcon icon, QString tip);

    // The icon in the notification area: shown, taken away, or shown anew
    // (a new picture or tip).
    void show(const QIcon &icon);
    void remove();
    void update(const QIcon &icon);
    // Hides the main window behind the icon. Where no notification area runs
    // the window is minimised instead: hidden, it could not be brought back.
    void foldToTray();
    // Brings the main window back and removes the icon.
    void restoreFromTray();
    // The mouse on the icon: a left click or double click restores.
    void handleTrayMouse(TrayMouse event);
    bool iconShown() const { return m_shown; }

private:
    TrayShell &m_shell;
    QWidget &m_main;
    QIcon m_icon;
    QString m_tip;
    bool m_shown = false;
};
