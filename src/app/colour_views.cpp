/*
 * Changes one role of a widget's palette and keeps the others; a window must also fill its
 * background to show it.
 */
#include "app/colour_views.h"

#include <QWidget>

void setRoleColour(QWidget *control, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = control->palette();
    p.setColor(role, colour);
    control->setPalette(p);
}

void setWindowColour(QWidget *window, const QColor &colour)
{
    setRoleColour(window, QPalette::Window, colour);
    window->setAutoFillBackground(true);
}
