#include "service/service_settings.h"

#include "settings/settings_record.h"

ServiceSettings serviceSettingsFrom(const std::optional<SettingsRecord> &record)
{
    ServiceSettings s;
    s.readout = readoutSettingsFrom(record);
    if (record)
        s.offsetSteps = record->OffsetStep;
    // The outputs' and alarms' windows start from the full scale the main
    // window shows once it has read the file.
    s.outputs = outputSettingsFrom(record, s.readout.numbers.fullScale);
    s.alarms = alarmSettingsFrom(record, s.readout.numbers.fullScale);
    return s;
}
