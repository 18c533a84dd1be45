#pragma once

#include "platform/help_system.h"

#include <memory>

class HelpWindow;

// The help system of a desktop that has none for the program's help files:
// the program's own help window, made when help is first asked for.
class WindowHelpSystem final : public HelpSystem
{
public:
    // programDir: where the running program lies; help files are also looked
    // for there and in the data directory beside it.
    explicit WindowHelpSystem(QString programDir);
    ~WindowHelpSystem() override;

    void showContext(const QString &fileName, quint32 context) override;
    // Null until help was first asked for.
    HelpWindow *window() const { return m_window.get(); }

private:
    QString m_programDir;
    std::unique_ptr<HelpWindow> m_window;
};
