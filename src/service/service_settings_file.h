#pragma once

#include "settings/settings_record.h"

#include <QString>
#include <optional>

// The settings file as the service takes it: only a whole record of the
// desktop program's, since a file that is short, empty or someone else's
// would otherwise run the outputs on made-up limits.
struct SettingsFileReading {
    std::optional<SettingsRecord> record; // none when the file is refused
    bool missing = false;
    QString problem; // why it was refused, naming the file, in Russian
};

// Ortavix.dat in the working directory.
SettingsFileReading readServiceSettingsFile();

// What in a record no desktop program writes: a number that is not one, a
// switch that is neither 0 nor 1, a list position or tone it has not got.
// Empty for a record it could have written.
QString settingsRecordFault(const SettingsRecord &record);
