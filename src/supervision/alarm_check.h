#pragma once

#include "core/colors.h"
#include "core/extreme.h"

#include <QLocale>
#include <QString>

class Tone;

// What a channel's extreme-value indicator shows of its Extreme.
// Five characters, so the indicator keeps its width: " nor ", " min ", " max ".
QString extremeText(Extreme e);
WinColor extremeBackground(Extreme e);

// Tone track bar positions run 0..15 in steps of 100 Hz from 100 Hz.
constexpr int TonePositionMin = 0;
constexpr int TonePositionMax = 15;
constexpr int AlarmToneStartHz = 100;
constexpr int AlarmBeepMs = 10;
constexpr int TonePreviewMs = 50;
inline int alarmToneHz(int position)
{
    return (position + 1) * 100;
}

// One channel's alarm as the fields hold it: a voltage or limit typed that is
// not a number counts as 0.
struct AlarmChannel {
    double voltage = 0;
    double min = 0;
    double max = 0;
    bool enabled = false;
    int toneHz = AlarmToneStartHz;
};

// Checks the voltage against MIN, then against MAX, both strictly; each limit
// crossed sounds the channel's tone when its alarm is on. With MIN above MAX a
// voltage between them crosses both and ends as AboveMax.
Extreme checkAlarm(const AlarmChannel &channel, Tone &tone);
