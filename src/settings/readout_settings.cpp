#include "settings/readout_settings.h"

#include "settings/settings_record.h"

ReadoutSettings readoutSettingsFrom(const std::optional<SettingsRecord> &record)
{
    ReadoutSettings s;
    if (!record)
        return s;
    s.stepPixels = QString::number(record->StepPixels);
    s.pollInterval = QString::number(record->PollSpeed);
    s.gridLines = QString::number(record->GridLineCount);
    s.fullScale = QString::number(record->FullScale);
    s.recording = record->DetailRecording == 1;
    return s;
}
