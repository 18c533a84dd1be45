#pragma once

#include <QRect>

// The whole virtual desktop (every screen together), which sizes the main
// window, the chart image and places every dialog.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual QRect geometry() const = 0;
    int width() const { return geometry().width(); }
    int height() const { return geometry().height(); }
};

class ScreenDesktop final : public Desktop
{
public:
    QRect geometry() const override;
};

// Where a dialog sits: centred at the bottom of the desktop, 60 pixels up.
QPoint dialogPlace(const Desktop &desktop, QSize windowSize);
