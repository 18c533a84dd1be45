#pragma once

#include <QString>

struct SettingsRecord;

// Until the alarm and outputs windows keep their own settings, a save writes
// what those windows show on a first run: limits 0 and the full-scale text,
// switch-on at the full-scale text, switch-off 0, alarms off, tone step 0 and
// no output list selected. The text was the main window's Edit9 at start-up;
// a save parses it as a number, 10 when it is not one.
void putFirstRunAlarmAndOutputFields(SettingsRecord &record, const QString &fullScaleText);
