#pragma once

#include "daylog/detail_log_controls.h"

#include <array>

// The main window's full-scale text, recording switch and running state, as
// plain values.
class FakeLogControls final : public DetailLogControls
{
public:
    QString fullScaleText() const override { return fullScale; }
    bool recordingOn() const override { return recording; }
    void setRecordingOn(bool on) override { recording = on; }
    bool running() const override { return isRunning; }

    QString fullScale = QStringLiteral("10");
    bool recording = false;
    bool isRunning = false;
};
