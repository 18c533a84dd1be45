#pragma once

#include <QString>
#include <functional>
#include <optional>

// Each channel's reading in the user's units and its unit, and whether its
// alarm is on, by the settings in force: the desktop's readings and alarms
// windows have them, the service works them out from the settings record.
// The engine puts them into each tick's snapshot.
struct ReadingSource {
    std::function<std::optional<double>(int channel)> value;
    std::function<QString(int channel)> unit;
    std::function<bool(int channel)> alarmOn;
};
