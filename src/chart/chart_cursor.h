#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"

#include <cstdint>

// The strip chart's memory between ticks: where the pen stands and each
// trace's last height, how far the time ruler and the clock label have come,
// and what the grid was last drawn with (a change redraws it).
struct ChartCursor {
    int32_t PlotX = 0;
    OneBased<int32_t, ChannelCount> TraceY;
    int32_t RulerAcc = 0;
    int32_t RulerCount = 0;
    int32_t LabelAcc = 0;
    int32_t LabelSecond = 0;
    int32_t GridLines = 0;
    int32_t GridVolts = 0;
    int32_t GridHeight = 0;
    int32_t GridWidth = 0;
};
