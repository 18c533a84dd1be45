/*
 * Fills the alarm and output fields of a settings record with values under which no alarm is on
 * and no output list is selected, leaving its other fields alone.
 */
#include "settings/pending_windows_settings.h"

#include "platform/number_text.h"
#include "settings/settings_record.h"

void putFirstRunAlarmAndOutputFields(SettingsRecord &record, const QString &fullScaleText)
{
    const double fullScale = parseFloatOr(fullScaleText, 10);
    for (int k = 1; k <= 5; ++k) {
        record.AlarmMin[k] = 0;
        record.AlarmMax[k] = fullScale;
        record.AlarmEnabled[k] = 0;
        record.AlarmTonePos[k] = 0;
    }
    for (int j = 1; j <= 6; ++j) {
        // With a full scale of 5, each output gets 5 V to switch on and 0 V to switch off.
        record.TriggerVolts[j] = fullScale;
        record.ReleaseVolts[j] = 0;
    }
    for (auto &n : record.OutputChannel)
        n = -1;
}
