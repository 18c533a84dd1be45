#pragma once

#include "core/one_based.h"
#include "settings/settings_record.h"
#include "supervision/alarm_check.h"
#include "supervision/output_evaluation.h"

#include <QString>
#include <optional>

// What the service runs on, as the desktop program's windows hold it after
// reading the same settings file: texts where the windows keep texts, so
// that the same file gives the same numbers by the same parsing.
struct ServiceSettings {
    // The main window's readout column.
    QString stepPixels = QStringLiteral("1");
    QString pollInterval = QStringLiteral("10");
    QString gridLines = QStringLiteral("10");
    QString fullScale = QStringLiteral("10");
    bool recording = false; // "Детализация"
    OneBased<int32_t, 5> offsetSteps{};
    // The outputs window's rules.
    OutputSettings outputs;
    // The alarms window's limits: texts, as its fields hold them.
    struct Alarm {
        QString min = QStringLiteral("0");
        QString max;
        bool enabled = false;
        int toneHz = AlarmToneStartHz;
    };
    OneBased<Alarm, 5> alarms;
};

// The settings from a settings record, or the windows' defaults without one.
ServiceSettings serviceSettingsFrom(const std::optional<SettingsRecord> &record);
