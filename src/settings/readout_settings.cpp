/*
 * Turns an optional settings record into the readout's numbers and log switch, which only a stored
 * 1 turns on.
 */
#include "settings/readout_settings.h"

#include "settings/settings_record.h"

ReadoutSettings readoutSettingsFrom(const std::optional<SettingsRecord> &record)
{
    ReadoutSettings s;
    if (!record)
        return s;
    s.numbers = {record->StepPixels, record->PollSpeed, record->GridLineCount, record->FullScale};
    s.recording = record->DetailRecording == 1;
    return s;
}
