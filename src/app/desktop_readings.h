#pragma once

#include "core/reading_source.h"

class Program;

// The readings in the user's units for the engine's snapshots: the live
// values' readings, the readings window's units and the alarms window's
// switches.
ReadingSource desktopReadings(const Program &program);
