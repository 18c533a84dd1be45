#pragma once

#include "core/acquisition_controls.h"

#include <optional>

struct SettingsRecord;

// The main window's readout column as a settings record gives it: its
// numbers, and the detail log's switch. Without a record, what the window
// starts with.
struct ReadoutSettings {
    ReadoutNumbers numbers;
    bool recording = false; // "Детализация"
};

ReadoutSettings readoutSettingsFrom(const std::optional<SettingsRecord> &record);
