#pragma once

#include "core/reading_source.h"

#include <optional>

class LiveValues;
struct SettingsRecord;

// The readings in the user's units as the readings window would work them
// out from this settings record (or its defaults without one), and whether
// each channel's alarm is on, for the service, which has no such windows.
ReadingSource readingsFromRecord(const LiveValues &live,
                                 const std::optional<SettingsRecord> &record);
