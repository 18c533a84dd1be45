/*
 * Turns a settings record into output rules and alarm limits, correcting stored values that are
 * out of range, or supplies starting values when there is no record. Stored voltages pass through
 * shownValue() and box texts through typedLimit(). Both builders return plain values and keep
 * nothing between calls.
 */
#include "supervision/supervision_settings.h"

#include "core/number_text.h"
#include "settings/settings_record.h"

#include <algorithm>
#include <cmath>

namespace {

// A list's stored position: one of its six entries, or nothing chosen.
int listPosition(int32_t stored)
{
    // A stored 3 stays 3, while 6 or -1 becomes NoneChosen.
    return stored >= Selector::NoChannel && stored <= ChannelCount ? stored : Selector::NoneChosen;
}

} // namespace

double storedThreshold(double stored, double fallback)
{
    // Tested before shownValue(), which would turn a value that is not finite into 0 instead of
    // the fallback, such as 10 for a switch-on voltage.
    return std::isfinite(stored) ? shownValue(stored) : fallback;
}

double typedLimit(const QString &text, double fallback)
{
    return TypedNumber<double>::read(text).valueOr(fallback);
}

OutputSettings outputSettingsFrom(const std::optional<SettingsRecord> &record,
                                  const TypedNumber<int> &fullScale)
{
    OutputSettings s;
    if (!record) {
        // As its fields take the full-scale box's text.
        const double fullScaleVolts = typedLimit(boxText(fullScale), 10);
        for (OutputRule &rule : s.rules)
            rule = {Selector::NoneChosen, fullScaleVolts, 0};
        s.on6 = fullScaleVolts;
        s.off6 = 0;
        return s;
    }
    for (int k = 1; k <= OutputCount - 1; ++k)
        s.rules[k] = {listPosition(record->OutputChannel[k]),
                      storedThreshold(record->TriggerVolts[k], 10),
                      storedThreshold(record->ReleaseVolts[k], 0)};
    // Slots 6 and 7 of OutputChannel both belong to output 6.
    s.first6 = listPosition(record->OutputChannel[OutputCount]);
    s.second6 = listPosition(record->OutputChannel[OutputCount + 1]);
    s.on6 = storedThreshold(record->TriggerVolts[OutputCount], 10);
    s.off6 = storedThreshold(record->ReleaseVolts[OutputCount], 0);
    return s;
}

AlarmSettings alarmSettingsFrom(const std::optional<SettingsRecord> &record,
                                const TypedNumber<int> &fullScale)
{
    AlarmSettings s;
    for (int k = 1; k <= ChannelCount; ++k) {
        AlarmLimitSettings &a = s[k];
        if (!record) {
            // The other members keep their defaults. An unreadable full scale gives 0 here, but 10
            // for the outputs.
            a.max = typedLimit(boxText(fullScale), 0);
            continue;
        }
        // As the fields show them: 15 digits, and a value that is not
        // finite counts as 0.
        a.min = shownValue(record->AlarmMin[k]);
        a.max = shownValue(record->AlarmMax[k]);
        // Any stored number other than 1 leaves the alarm off.
        a.enabled = record->AlarmEnabled[k] == 1;
        a.tonePosition = std::clamp(record->AlarmTonePos[k], TonePositionMin, TonePositionMax);
    }
    return s;
}
