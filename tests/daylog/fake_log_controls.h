#pragma once

#include "daylog/detail_log_controls.h"

#include <array>

// The main window's full-scale text, recording switch and running state, as
// plain values.
class FakeLogControls final : public DetailLogControls
{
public:
    TypedNumber<int> fullScale() const override { return TypedNumber<int>::read(fullScaleText); }
    bool recordingOn() const override { return recording; }
    void setRecordingOn(bool on) override { recording = on; }
    bool running() const override { return isRunning; }

    QString fullScaleText = QStringLiteral("10");
    bool recording = false;
    bool isRunning = false;
};
