#pragma once

#include "core/channel_count.h"
#include "core/one_based.h"
#include "supervision/alarm_check.h"
#include "supervision/output_evaluation.h"

#include "core/typed_number.h"

#include <QString>
#include <optional>

struct SettingsRecord;

// The outputs' rules and the alarms' limits a settings record gives, or what
// the windows start with without one. The outputs and alarms windows load
// their fields through these; the service runs on them directly.

// A stored threshold as the program takes it: to 15 significant digits, as
// its field shows it; one that is not finite reads as `fallback`, as its
// field's text would.
double storedThreshold(double stored, double fallback);

// Without a record every output switches on at the full scale and off at 0,
// and no list has a choice. A list keeps a stored position it has an entry
// for (0..5), and has nothing chosen otherwise.
OutputSettings outputSettingsFrom(const std::optional<SettingsRecord> &record,
                                  const TypedNumber<int> &fullScale);

// One channel's limits as the alarms window's fields hold them; a limit typed
// that is not a number counts as 0.
struct AlarmLimitSettings {
    double min = 0;
    double max = 0;
    bool enabled = false;
    int tonePosition = TonePositionMin; // 0..15
};
using AlarmSettings = OneBased<AlarmLimitSettings, ChannelCount>;

// Without a record MIN is 0 and MAX the full scale, no alarm sounds and
// every tone is at its lowest. Tone positions are kept within 0..15.
AlarmSettings alarmSettingsFrom(const std::optional<SettingsRecord> &record,
                                const TypedNumber<int> &fullScale);

// A limit or threshold box's text as the rules take it: a text that is not a
// number counts as `fallback`.
double typedLimit(const QString &text, double fallback);
