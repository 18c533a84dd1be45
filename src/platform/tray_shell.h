#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>

class QMenu;

// What the mouse did on the notification-area icon.
enum class TrayMouse { LeftUp, LeftDoubleClick, RightUp, Other };

// The notification area of the desktop, as the program uses it: one icon with
// a tip, its mouse events, and a menu popped up at the cursor.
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
    virtual QPoint cursorPos() const = 0;
    // Where the icon stands on the screen; empty while it is not shown.
    virtual QRect iconGeometry() const = 0;
    // Shows the menu with its top-left corner at a screen point; returns when
    // it has closed.
    virtual void popUp(QMenu &menu, QPoint at) = 0;

signals:
    void mouse(TrayMouse event);
};

// The real notification area, through Qt's tray icon.
std::unique_ptr<TrayShell> makeSystemTrayShell();
