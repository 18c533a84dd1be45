#pragma once

#include "core/main_window_view.h"
#include "core/typed_number.h"

#include <QSize>

// The readout column's numbers, each read once where it was typed (the main
// window's boxes) or taken from the settings record (the service):
// "Шаг по Х, пикс." (chart step, pixels), "Скорость, мкс." (tick interval),
// "Кол-во линий" (grid lines) and "Напряжение, max" (full scale).
struct ReadoutNumbers {
    TypedNumber<int> stepPixels = 1;
    TypedNumber<int> pollInterval = 10;
    TypedNumber<int> gridLines = 10;
    TypedNumber<int> fullScale = 10;
};

// What the engine's ticks read of the main window's readout column and chart
// panel, and the detail log's switch. The main window implements it; the
// service takes it from the settings record.
class AcquisitionControls : public virtual FullScaleSetting
{
public:
    virtual const ReadoutNumbers &readout() const = 0;
    TypedNumber<int> fullScale() const override { return readout().fullScale; }
    // The chart panel's size: the chart's drawing area.
    virtual QSize chartPanelSize() const = 0;
    // The "Детализация" (detail log) switch: lowered = recording.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
};
