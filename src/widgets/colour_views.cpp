#include "widgets/colour_views.h"

#include "core/shared_settings.h"

#include <QWidget>

#include <algorithm>

void showColours(ColourView &view, const SharedSettings &state)
{
    for (int k = 1; k <= ChannelCount; ++k)
        view.showChannelColour(k, toQColor(state.ChannelColor[k]));
    view.showBackColour(toQColor(state.BackColor));
}

void setRoleColour(QWidget *control, QPalette::ColorRole role, const QColor &colour)
{
    // The tick sets the indicator colours each time; a new palette makes
    // Qt restyle and repaint the control even when nothing changed.
    QPalette p = control->palette();
    const auto groups = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    if (std::all_of(groups.begin(), groups.end(), [&](QPalette::ColorGroup g) {
            return p.isBrushSet(g, role) && p.color(g, role) == colour;
        }))
        return;
    p.setColor(role, colour);
    control->setPalette(p);
}

void setWindowColour(QWidget *window, const QColor &colour)
{
    setRoleColour(window, QPalette::Window, colour);
    window->setAutoFillBackground(true);
}
