#pragma once

#include "settings/settings_record.h"

#include <QString>
#include <optional>
#include <vector>

// The settings file, by its bare name in the working directory.
inline const QString SettingsFileName = QStringLiteral("Ortavix.dat");

// No value when there is no file; otherwise up to 536 bytes read over a
// zero-filled record. A file that is there but cannot be read raises AppError
// "Cannot open file "%s". %s"; so does anything but a regular file (or a link
// to one) under the name, which is never waited on.
std::optional<SettingsRecord> readSettingsRecord();

// Writes the whole record to a temporary file beside the old one and renames
// it over it, so a failure at any point leaves the old file as it was. A link
// stays a link and its file gets the record. Raises AppError "Cannot create
// file "%s". %s" when that fails, and when the name is a directory, FIFO,
// socket or device, which is never replaced.
void writeSettingsRecord(const SettingsRecord &record);

class SettingsSection;

// Every window's fields gathered into one record, in the windows' order, and
// written as writeSettingsRecord does.
void saveSettingsOf(const std::vector<SettingsSection *> &sections);

// Removes what saves killed halfway left beside the settings file.
void removeStaleSettingsTemporaries();
