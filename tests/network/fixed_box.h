#pragma once

// The box the publishers' tests read: boxsim's fixed codes and the settings
// file that gives them their meaning.

#include "settings/unit_text.h"
#include "support/settings_records.h"

#include <QByteArray>
#include <QStringList>

// Channel 1 reads 5 V, shown as 50 °C; channel 2 reads 9.77 V, above its
// MAX of 8; output 1 is on above 4 V; the day file is recorded. Channel 1's
// unit may be another.
inline const QStringList fixedBoxCodes{"--input", "1=fixed:512", "--input", "2=fixed:1000",
                                       "--input", "3=fixed:0",   "--input", "4=fixed:0",
                                       "--input", "5=fixed:0"};

inline QByteArray fixedBoxSettings(const QString &channel1Unit = QStringLiteral("°C"))
{
    SettingsRecord r = settingsWithRule(4, 3, true);
    for (int k = 1; k <= 5; ++k) {
        r.AlarmEnabled[k] = 1;
        r.Scale[k] = {10, 0, 10, 0};
        r.UnitChar[k] = unitCharCodes(QStringLiteral("В"));
    }
    r.AlarmMax[2] = 8;
    r.Scale[1] = {10, 0, 100, 0};
    r.UnitChar[1] = unitCharCodes(channel1Unit);
    return r.encode();
}
