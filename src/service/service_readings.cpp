/*
 * Copies each channel's scale, unit and alarm switch once, from the record or from defaults, and
 * returns functions that answer from those copies. Only the voltage is looked up at each call,
 * through a reference, so the live values must outlive the returned source. A changed record takes
 * effect only through a new call.
 */
#include "service/service_readings.h"

#include "core/live_values.h"
#include "core/number_text.h"
#include "settings/reading_scale.h"
#include "settings/readout_settings.h"
#include "settings/settings_record.h"
#include "settings/unit_text.h"

ReadingSource readingsFromRecord(const LiveValues &live,
                                 const std::optional<SettingsRecord> &record)
{
    // As the readings window loads its boxes: each number as its box shows it.
    OneBased<ReadingScale, ChannelCount> scales;
    OneBased<QString, ChannelCount> units;
    // The braces set all channels to false, and without a record they stay so.
    OneBased<bool, ChannelCount> alarmsOn{};
    // A full scale that is not a number counts as 10; the result is used only when there is no
    // record.
    const double fullScale = readoutSettingsFrom(record).numbers.fullScale.valueOr(10);
    for (int k = 1; k <= ChannelCount; ++k) {
        if (record) {
            const SettingsRecord::ScaleLine &line = record->Scale[k];
            scales[k] = {shownValue(line.UpperVolts), shownValue(line.LowerVolts),
                         shownValue(line.UpperValue), shownValue(line.LowerValue)};
            units[k] = unitTextFromCodes(record->UnitChar[k]);
            alarmsOn[k] = record->AlarmEnabled[k] == 1; // as alarmSettingsFrom reads it
        } else {
            // Volts and values share the same ends: with a full scale of 10, the range 0 to 10 V
            // maps to 0 to 10.
            scales[k] = {fullScale, 0, fullScale, 0};
            units[k] = QStringLiteral("В");
        }
    }
    return {.value = [&live, scales](int k) -> std::optional<double> {
                // No reading of a voltage typed that is not a number.
                if (!live.volts[k].isNumber())
                    return std::nullopt;
                return scaledReading(scales[k], live.volts[k]);
            },
            .unit = [units](int k) { return units[k]; },
            .alarmOn = [alarmsOn](int k) { return alarmsOn[k]; }};
}
