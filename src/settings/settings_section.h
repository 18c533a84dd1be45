#pragma once

struct SettingsRecord;

// A window whose fields are kept in the settings file: it puts its current
// values into a record being saved.
class SettingsSection
{
public:
    virtual ~SettingsSection() = default;
    virtual void gatherSettings(SettingsRecord &record) const = 0;
};
