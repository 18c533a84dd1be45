#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"
#include "settings/readout_settings.h"
#include "supervision/output_evaluation.h"
#include "supervision/supervision_settings.h"

#include <optional>

struct SettingsRecord;

// What the service runs on, read from the settings file by the same functions
// the desktop program's windows load their fields through.
struct ServiceSettings {
    ReadoutSettings readout; // the main window's readout column
    OneBased<int32_t, ChannelCount> offsetSteps{};
    OutputSettings outputs;
    AlarmSettings alarms;
};

// The settings from a settings record, or the windows' defaults without one.
ServiceSettings serviceSettingsFrom(const std::optional<SettingsRecord> &record);
