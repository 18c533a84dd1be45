#pragma once

#include "core/main_window_view.h"

// What the detail log reads of the main window besides the live values, and
// the one thing it changes there (the recording switch).
class DetailLogControls : public FullScaleSetting
{
public:
    // The recording switch ("Детализация"): lowered = on.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
    // Acquisition or emulation is running.
    virtual bool running() const = 0;
};
