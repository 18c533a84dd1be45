#pragma once

#include "core/colors.h"
#include "core/one_based.h"

#include <QStringList>
#include <cstdint>

constexpr int ChannelCount = 5;
constexpr int OutputCount = 6;

// Live values and settings shared by the windows and handlers. One instance,
// touched only on the GUI thread, so it is a plain record.
struct MeasurementState {
    // Acquisition
    OneBased<int32_t, ChannelCount> RawCode; // 0..65535 from the wire, 0..1024 emulated
    int32_t LastCode = 0;
    int32_t ReplyHigh = 0; // high byte × 256 of the last chunk of two or more bytes
    int32_t ReplyLow = 0;
    int32_t PollIndex = 0; // 0 armed, 1..5 awaited input, 11 stopped

    // Conversion and readings
    OneBased<int32_t, ChannelCount> OffsetStep; // -100..100, 1/200 of full scale each
    OneBased<double, ChannelCount> Reading;

    // Display
    OneBased<WinColor, ChannelCount> ChannelColor;
    WinColor GridColor = 0;
    WinColor BackColor = 0;
    OneBased<int32_t, ChannelCount> LineWidth; // 0..10, 0 = thinnest

    // Chart cursor and grid memory
    int32_t PlotX = 0;
    int32_t StepX = 0;
    int32_t PollInterval = 0;
    OneBased<int32_t, ChannelCount> TraceY;
    int32_t RulerAcc = 0;
    int32_t RulerCount = 0;
    int32_t LabelAcc = 0;
    int32_t LabelSecond = 0;
    int32_t GridLines = 0;
    int32_t GridVolts = 0;
    int32_t GridHeight = 0;
    int32_t GridWidth = 0;
    double EmuPhase = 0.0;

    // Supervision and recording
    OneBased<int32_t, ChannelCount> AlarmTone; // Hz
    OneBased<int32_t, OutputCount> OutputOn;   // 1 = on, anything else off
    QStringList DetailLines;                   // working copy of today's detail file
    int32_t LastLogSecond = 0;                 // second of the minute of the last detail line
};

// The colours the program starts with before any settings are read.
void applyDefaultColors(MeasurementState &state);
