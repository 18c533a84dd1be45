#pragma once

#include <QString>

// What the detail log reads from the main window and the one thing it
// changes there (the recording switch).
class DetailLogControls
{
public:
    virtual ~DetailLogControls() = default;
    // The voltage text of channel 1..5 (Edit1..Edit5).
    virtual QString voltageText(int channel) const = 0;
    // The full-scale text (Edit9).
    virtual QString fullScaleText() const = 0;
    // The recording switch (Panel4): lowered = on.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
    // Acquisition or emulation is running (Timer1 or Timer2 enabled).
    virtual bool running() const = 0;
};
