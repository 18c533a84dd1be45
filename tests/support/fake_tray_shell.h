#pragma once

#include "platform/tray_shell.h"

#include <QStringList>

class QMenu;

// A notification area that records what the program asked of it; the test
// plays the mouse on the icon.
class FakeTrayShell final : public TrayShell
{
    Q_OBJECT
public:
    bool available() const override { return isAvailable; }
    void add(const QIcon &, const QString &tip) override
    {
        calls << QStringLiteral("add");
        this->tip = tip;
        shown = true;
    }
    void remove() override
    {
        calls << QStringLiteral("remove");
        shown = false;
    }
    void update(const QIcon &, const QString &tip) override
    {
        calls << QStringLiteral("update");
        this->tip = tip;
    }
    QRect iconGeometry() const override { return shown ? QRect(1250, 1000, 24, 24) : QRect(); }
    void setMenu(QMenu *menu) override { this->menu = menu; }
    void press(TrayMouse event) { emit mouse(event); }

    bool isAvailable = true;
    bool shown = false;
    QString tip;
    QStringList calls;
    QMenu *menu = nullptr; // the icon's own, opened by the desktop
};
