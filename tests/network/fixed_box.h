#pragma once

// The box the publishers' tests read: boxsim's fixed codes and the settings
// file that gives them their meaning.

#include "settings/settings_record.h"
#include "settings/unit_text.h"

#include <QByteArray>
#include <QStringList>

// Channel 1 reads 5 V, shown as 50 °C; channel 2 reads 9.77 V, above its
// MAX of 8; output 1 is on above 4 V; the day file is recorded.
inline const QStringList fixedBoxCodes{"--input", "1=fixed:512", "--input", "2=fixed:1000",
                                       "--input", "3=fixed:0",   "--input", "4=fixed:0",
                                       "--input", "5=fixed:0"};

inline QByteArray fixedBoxSettings()
{
    SettingsRecord r;
    r.StepPixels = 1;
    r.PollSpeed = 10;
    r.GridLineCount = 10;
    r.FullScale = 10;
    for (int k = 1; k <= 5; ++k) {
        r.AlarmMin[k] = 0;
        r.AlarmMax[k] = 10;
        r.AlarmEnabled[k] = 1;
        r.Scale[k] = {10, 0, 10, 0};
        r.UnitChar[k] = unitCharCodes(QStringLiteral("В"));
    }
    r.AlarmMax[2] = 8;
    r.Scale[1] = {10, 0, 100, 0};
    r.UnitChar[1] = unitCharCodes(QStringLiteral("°C"));
    for (int n = 1; n <= 7; ++n)
        r.OutputChannel[n] = -1;
    for (int j = 1; j <= 6; ++j) {
        r.TriggerVolts[j] = 10;
        r.ReleaseVolts[j] = 0;
    }
    r.OutputChannel[1] = 1;
    r.TriggerVolts[1] = 4;
    r.ReleaseVolts[1] = 3;
    r.DetailRecording = 1;
    return r.encode();
}
