/*
 * Measures the virtual desktop and places dialogs on it.
 */
#include "platform/desktop.h"

#include "core/number_text.h"

#include <QGuiApplication>
#include <QScreen>

QRect ScreenDesktop::geometry() const
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->virtualGeometry();
    return QRect(0, 0, 1024, 768);
}

QPoint dialogPlace(const Desktop &desktop, QSize windowSize)
{
    // On a 1024 by 768 desktop a 400 by 200 window gets top 508 and left 312.
    const int top = desktop.height() - windowSize.height() - 60;
    const int left = roundHalfEven((desktop.width() - windowSize.width()) / 2.0);
    return QPoint(left, top);
}
