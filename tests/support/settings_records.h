#pragma once

// Settings files for tests and benchmarks that run the service on a box.

#include "settings/settings_record.h"

// As the desktop program writes it for a 10 V box ticking every 10 ms: each
// alarm from 0 to 10 V and off, no channel on any output's list (on at 10 V,
// off at 0 V), recording off.
inline SettingsRecord plainSettings()
{
    SettingsRecord r;
    r.StepPixels = 1;
    r.PollSpeed = 10;
    r.GridLineCount = 10;
    r.FullScale = 10;
    for (int k = 1; k <= 5; ++k) {
        r.AlarmMin[k] = 0;
        r.AlarmMax[k] = 10;
        r.AlarmTonePos[k] = 0;
    }
    for (int n = 1; n <= 7; ++n)
        r.OutputChannel[n] = -1;
    for (int j = 1; j <= 6; ++j) {
        r.TriggerVolts[j] = 10;
        r.ReleaseVolts[j] = 0;
    }
    return r;
}

// The same with output 1 following channel 1, on above `on` and off below
// `off`.
inline SettingsRecord settingsWithRule(double on, double off, bool recording = false)
{
    SettingsRecord r = plainSettings();
    r.OutputChannel[1] = 1;
    r.TriggerVolts[1] = on;
    r.ReleaseVolts[1] = off;
    r.DetailRecording = recording ? 1 : 0;
    return r;
}
