#pragma once

#include "core/channel_count.h"
#include "core/colors.h"
#include "core/one_based.h"

#include <cstdint>

// The settings one window sets and several others read: the offsets (set in
// "Смещения", read by the ticks) and the colours and line widths (set in
// "Настройка цвета", shown by every window and the chart). The settings file
// keeps them. One instance, touched only on the GUI thread, so a plain record.
struct SharedSettings {
    OneBased<int32_t, ChannelCount> OffsetStep; // -100..100, 1/200 of full scale each
    OneBased<WinColor, ChannelCount> ChannelColor;
    WinColor GridColor = 0;
    WinColor BackColor = 0;
    OneBased<int32_t, ChannelCount> LineWidth; // 0..10, 0 = thinnest
};

// The colours the program starts with before any settings are read.
void applyDefaultColors(SharedSettings &settings);
