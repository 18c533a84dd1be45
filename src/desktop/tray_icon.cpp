#include "desktop/tray_icon.h"

#include <QWidget>

TrayIcon::TrayIcon(TrayShell &shell, QWidget &main, QMenu &menu, QIcon icon, QString tip)
    : m_shell(shell), m_main(main), m_icon(std::move(icon)), m_tip(std::move(tip))
{
    connect(&shell, &TrayShell::mouse, this, &TrayIcon::handleTrayMouse);
    shell.setMenu(&menu);
}

void TrayIcon::changeTrayIcon(int operation, const QIcon &icon)
{
    switch (operation) {
    case 1:
        m_shell.add(icon, m_tip);
        m_shown = true;
        break;
    case 2:
        m_shell.remove();
        m_shown = false;
        break;
    case 3: m_shell.update(icon, m_tip); break;
    default: break;
    }
}

void TrayIcon::foldToTray()
{
    if (!m_shell.available()) {
        m_main.showMinimized();
        return;
    }
    changeTrayIcon(1, m_icon);
    m_main.hide();
}

void TrayIcon::restoreFromTray()
{
    changeTrayIcon(2, m_icon);
    m_main.show();
}

void TrayIcon::handleTrayMouse(TrayMouse event)
{
    switch (event) {
    case TrayMouse::LeftUp:
    case TrayMouse::LeftDoubleClick:
        // The double click's first release has restored the window already.
        if (m_shown)
            restoreFromTray();
        break;
    case TrayMouse::Other: break;
    }
}
