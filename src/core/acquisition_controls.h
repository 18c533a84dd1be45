#pragma once

#include "core/main_window_view.h"

#include <QSize>
#include <QString>

// What the engine's ticks read of the main window's readout column and chart
// panel, the voltage boxes they write, and the detail log's switch. The main
// window implements it; tests may put a fake in its place.
class AcquisitionControls : public virtual ChannelTexts
{
public:
    // "Шаг по Х, пикс." (chart step, pixels), "Скорость, мкс." (tick interval)
    // and "Кол-во линий" (grid lines), as typed.
    virtual QString stepPixelsText() const = 0;
    virtual QString pollIntervalText() const = 0;
    virtual QString gridLinesText() const = 0;
    // The chart panel's size: the chart's drawing area.
    virtual QSize chartPanelSize() const = 0;
    // Channel k's (1..5) voltage box.
    virtual void showVoltage(int k, const QString &text) = 0;
    // The "Детализация" (detail log) switch: lowered = recording.
    virtual bool recordingOn() const = 0;
    virtual void setRecordingOn(bool on) = 0;
};
