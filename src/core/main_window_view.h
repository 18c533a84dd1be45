#pragma once

#include "core/colors.h"

#include <QRect>
#include <QString>

// The texts the acquisition tick hands on: each channel's voltage text and the
// full-scale text. Whatever reacts to the voltages reads them here.
class ChannelTexts
{
public:
    virtual ~ChannelTexts() = default;
    // Channel k's (1..5) voltage text as the tick last wrote it.
    virtual QString voltageText(int k) const = 0;
    // The full-scale text ("Напряжение, max").
    virtual QString fullScaleText() const = 0;
};

// What the other windows and the ticks read of the main window and show on
// it. The main window implements it; tests put a fake in its place.
class MainWindowView : public virtual ChannelTexts
{
public:
    // Channel k's extreme-value label.
    virtual void showExtreme(int k, const QString &text, WinColor background) = 0;
    // Output n's (1..6) state in the status bar.
    virtual void showOutputState(int n, const QString &text) = 0;
    // The window's outer rectangle (title bar and frame included) and its
    // client area, both in screen coordinates.
    virtual QRect outerGeometry() const = 0;
    virtual QRect clientGeometry() const = 0;
};
