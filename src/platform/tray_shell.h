#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;

// What the mouse did on the notification-area icon. A right click is not
// among them: it opens the icon's own menu, which the desktop pops up.
enum class TrayMouse { LeftUp, LeftDoubleClick, Other };

// The notification area of the desktop, as the program uses it: one icon with
// a tip, its mouse events, and its own menu.
class TrayShell : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // False where no notification area is running: an icon would not be seen.
    virtual bool available() const = 0;
    virtual void add(const QIcon &icon, const QString &tip) = 0;
    virtual void remove() = 0;
    virtual void update(const QIcon &icon, const QString &tip) = 0;
    // Where the icon stands on the screen; empty while it is not shown.
    virtual QRect iconGeometry() const = 0;
    // The icon's menu. The desktop opens it on a right click: on Wayland and
    // on StatusNotifier hosts the program does not know where the cursor is,
    // so a menu it popped up itself could open in the wrong place or not at all.
    virtual void setMenu(QMenu *menu) = 0;

signals:
    void mouse(TrayMouse event);
};

// The real notification area, through Qt's tray icon.
std::unique_ptr<TrayShell> makeSystemTrayShell();
