#pragma once

#include "core/extreme.h"
#include "core/typed_number.h"

#include <QRect>
#include <QString>

// The full scale ("Напряжение, max") as the main window's box holds it, read
// once as it is typed: the ticks take the number, and windows made after the
// main window start their boxes from it.
class FullScaleSetting
{
public:
    virtual ~FullScaleSetting() = default;
    virtual TypedNumber<int> fullScale() const = 0;
};

// What the supervision tick and the other windows show on the main window and
// read of it. The main window implements it; tests put a fake in its place.
class MainWindowView : public virtual FullScaleSetting
{
public:
    // Channel k's (1..5) extreme-value label.
    virtual void showExtreme(int k, Extreme extreme) = 0;
    // Output n's (1..6) state in the status bar.
    virtual void showOutputState(int n, bool on) = 0;
    // The window's outer rectangle (title bar and frame included) and its
    // client area, both in screen coordinates.
    virtual QRect outerGeometry() const = 0;
    virtual QRect clientGeometry() const = 0;
};
