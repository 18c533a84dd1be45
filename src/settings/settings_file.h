#pragma once

#include "settings/settings_record.h"

#include <QString>
#include <optional>

// The settings file, by its bare name in the working directory.
inline const QString SettingsFileName = QStringLiteral("Ortavix.dat");

// No value when there is no file; otherwise up to 536 bytes read over a
// zero-filled record. A file that is there but cannot be read raises AppError
// "Cannot open file "%s". %s".
std::optional<SettingsRecord> ReadSettingsRecord();

// Writes the whole record to a temporary file beside the old one and renames
// it over it, so a failure at any point leaves the old file as it was. Raises
// AppError "Cannot create file "%s". %s" when that fails.
void WriteSettingsRecord(const SettingsRecord &record);
