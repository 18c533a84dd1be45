#include "app/colour_views.h"

#include "app/measurement_state.h"

#include <QWidget>

void showColours(ColourView &view, const MeasurementState &state)
{
    for (int k = 1; k <= 5; ++k)
        view.showChannelColour(k, toQColor(state.ChannelColor[k]));
    view.showBackColour(toQColor(state.BackColor));
}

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
