#include "service/service_settings.h"

#include "core/number_text.h"

#include <algorithm>

namespace {

// A list's position as the outputs window takes it from the file: one of its
// six entries, or nothing chosen.
int listPosition(int32_t stored)
{
    return stored >= 0 && stored < 6 ? stored : Selector::NoneChosen;
}

// A number as a window's field shows it and its handler reads it back.
double throughField(double value, double fallback)
{
    return parseFloatOr(formatGeneral(value), fallback);
}

} // namespace

ServiceSettings serviceSettingsFrom(const std::optional<SettingsRecord> &record)
{
    ServiceSettings s;
    if (record) {
        s.stepPixels = QString::number(record->StepPixels);
        s.pollInterval = QString::number(record->PollSpeed);
        s.gridLines = QString::number(record->GridLineCount);
        s.fullScale = QString::number(record->FullScale);
        s.recording = record->DetailRecording == 1;
        s.offsetSteps = record->OffsetStep;
    }

    // Without a file, every output switches on at the full scale and off at 0,
    // and no list has a choice.
    const double fullScaleOn = parseFloatOr(s.fullScale, 10);
    for (int k = 1; k <= 5; ++k)
        s.outputs.rules[k] = {Selector::NoneChosen, fullScaleOn, 0};
    s.outputs.on6 = fullScaleOn;
    s.outputs.off6 = 0;
    for (int k = 1; k <= 5; ++k)
        s.alarms[k].max = s.fullScale;
    if (!record)
        return s;

    for (int k = 1; k <= 5; ++k)
        s.outputs.rules[k] = {listPosition(record->OutputChannel[k]),
                              throughField(record->TriggerVolts[k], 10),
                              throughField(record->ReleaseVolts[k], 0)};
    s.outputs.first6 = listPosition(record->OutputChannel[6]);
    s.outputs.second6 = listPosition(record->OutputChannel[7]);
    s.outputs.on6 = throughField(record->TriggerVolts[6], 10);
    s.outputs.off6 = throughField(record->ReleaseVolts[6], 0);
    for (int k = 1; k <= 5; ++k) {
        ServiceSettings::Alarm &a = s.alarms[k];
        a.min = formatGeneral(record->AlarmMin[k]);
        a.max = formatGeneral(record->AlarmMax[k]);
        a.enabled = record->AlarmEnabled[k] == 1;
        a.toneHz =
            alarmToneHz(std::clamp(record->AlarmTonePos[k], TonePositionMin, TonePositionMax));
    }
    return s;
}
