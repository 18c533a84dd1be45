/*
 * Swaps the main window for a tray icon and back. The shell's mouse signal reaches
 * handleTrayMouse(), where m_shown, set by show() and cleared by remove(), lets a click restore
 * the window only while the icon is up.
 */
#include "desktop/tray_icon.h"

#include <QWidget>

TrayIcon::TrayIcon(TrayShell &shell, QWidget &main, QMenu &menu, QIcon icon, QString tip)
    : m_shell(shell), m_main(main), m_icon(std::move(icon)), m_tip(std::move(tip))
{
    connect(&shell, &TrayShell::mouse, this, &TrayIcon::handleTrayMouse);
    shell.setMenu(&menu);
}

void TrayIcon::show(const QIcon &icon)
{
    m_shell.add(icon, m_tip);
    m_shown = true;
}

void TrayIcon::remove()
{
    m_shell.remove();
    m_shown = false;
}

void TrayIcon::update(const QIcon &icon)
{
    m_shell.update(icon, m_tip);
}

void TrayIcon::foldToTray()
{
    if (!m_shell.available()) {
        m_main.showMinimized();
        return;
    }
    // The icon goes up before the window is hidden, so the user is not left with neither.
    show(m_icon);
    m_main.hide();
}

void TrayIcon::restoreFromTray()
{
    remove();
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
