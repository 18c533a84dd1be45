#pragma once

#include <QColor>

// A window that shows the colours chosen in the colour dialog. The dialog
// pushes each newly chosen colour to every window that shows it.
class ColourView
{
public:
    virtual ~ColourView() = default;
    // Text colour of what shows channel k (1..5).
    virtual void showChannelColour(int k, const QColor &colour) = 0;
    // Window colour.
    virtual void showBackColour(const QColor &colour) = 0;
};
