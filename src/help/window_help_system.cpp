/*
 * Finds the named help file and shows it in a single window that is created on the first request
 * and reused afterwards; when no candidate exists, the window lists the paths that were tried.
 */
#include "help/window_help_system.h"

#include "help/help_location.h"
#include "help/help_window.h"

#include <QDir>

WindowHelpSystem::WindowHelpSystem(QString programDir) : m_programDir(std::move(programDir)) {}

// Defined here because unique_ptr needs the complete HelpWindow to delete it.
WindowHelpSystem::~WindowHelpSystem() = default;

void WindowHelpSystem::showContext(const QString &fileName, quint32 context)
{
    if (!m_window)
        m_window = std::make_unique<HelpWindow>();
    // A bare name is looked for where the program is started first.
    const QString working = QDir::currentPath();
    const QString path = findHelpFile(fileName, working, m_programDir);
    if (path.isEmpty())
        m_window->showMissing(fileName, helpFileCandidates(fileName, working, m_programDir));
    else
        m_window->openAt(path, context);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
