#pragma once

#include <QColor>
#include <QPalette>

class QWidget;
struct SharedSettings;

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

// Shows the state's five channel colours and background on a view.
void showColours(ColourView &view, const SharedSettings &state);

// One colour of a control's palette.
void setRoleColour(QWidget *control, QPalette::ColorRole role, const QColor &colour);
// The text colour of a label.
inline void setTextColour(QWidget *label, const QColor &colour)
{
    setRoleColour(label, QPalette::WindowText, colour);
}
// The background of a whole window.
void setWindowColour(QWidget *window, const QColor &colour);
