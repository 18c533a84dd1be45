#pragma once

#include "core/main_window_view.h"

#include <QSize>
#include <QString>

// What the engine's ticks read of the main window's readout column and chart
// panel, and the detail log's switch. The main window implements it; the
// service takes it from the settings file.
class AcquisitionControls : public virtual FullScaleText
{
public:
    // "Шаг по Х, пикс." (chart step, pixels), "Скорость, мкс." (tick interval)
    // and "Кол-во линий" (grid lines), as typed.
    virtual QString stepPixelsText() const = 0;
    virtual QString pollIntervalText() const = 0;
    virtual QString gridLinesText() const = 0;
    // The chart panel's size: the chart's drawing area.
    virtual QSize chartPanelSize() const = 0;
    // The "Детализация" (detail log) switch: lowered = recording.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
};
