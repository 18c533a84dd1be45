#include "supervision/supervision_settings.h"

#include "core/number_text.h"
#include "settings/settings_record.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// A list's stored position: one of its six entries, or nothing chosen.
int listPosition(int32_t stored)
{
    return stored >= Selector::NoChannel && stored <= ChannelCount ? stored : Selector::NoneChosen;
}

} // namespace

double storedThreshold(double stored, double fallback)
{
    if (!std::isfinite(stored))
        return fallback;
    char digits[32];
    const char *end =
        std::to_chars(digits, digits + sizeof digits, stored, std::chars_format::general, 15).ptr;
    double value = fallback;
    std::from_chars(digits, end, value);
    return value;
}

OutputSettings outputSettingsFrom(const std::optional<SettingsRecord> &record,
                                  const QString &fullScaleText)
{
    OutputSettings s;
    if (!record) {
        const double fullScale = parseFloatOr(fullScaleText, 10);
        for (OutputRule &rule : s.rules)
            rule = {Selector::NoneChosen, fullScale, 0};
        s.on6 = fullScale;
        s.off6 = 0;
        return s;
    }
    for (int k = 1; k <= OutputCount - 1; ++k)
        s.rules[k] = {listPosition(record->OutputChannel[k]),
                      storedThreshold(record->TriggerVolts[k], 10),
                      storedThreshold(record->ReleaseVolts[k], 0)};
    s.first6 = listPosition(record->OutputChannel[OutputCount]);
    s.second6 = listPosition(record->OutputChannel[OutputCount + 1]);
    s.on6 = storedThreshold(record->TriggerVolts[OutputCount], 10);
    s.off6 = storedThreshold(record->ReleaseVolts[OutputCount], 0);
    return s;
}

AlarmSettings alarmSettingsFrom(const std::optional<SettingsRecord> &record,
                                const QString &fullScaleText)
{
    AlarmSettings s;
    for (int k = 1; k <= ChannelCount; ++k) {
        AlarmLimitSettings &a = s[k];
        if (!record) {
            a.max = fullScaleText;
            continue;
        }
        a.min = formatGeneral(record->AlarmMin[k]);
        a.max = formatGeneral(record->AlarmMax[k]);
        a.enabled = record->AlarmEnabled[k] == 1;
        a.tonePosition = std::clamp(record->AlarmTonePos[k], TonePositionMin, TonePositionMax);
    }
    return s;
}
