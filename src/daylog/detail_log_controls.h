#pragma once

#include "core/main_window_view.h"

// What the detail log reads from the main window and the one thing it
// changes there (the recording switch).
class DetailLogControls : public ChannelTexts
{
public:
    // The recording switch ("Детализация"): lowered = on.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
    // Acquisition or emulation is running.
    virtual bool running() const = 0;
};
