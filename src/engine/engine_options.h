#pragma once

#include "core/option_table.h"

#include <chrono>

class Engine;

// How often the day file is rewritten and how fast the box is polled: the
// options both programs take.
struct EngineOptions {
    // "--log-every SECONDS": the day file is rewritten at most once per
    // period; the journal keeps every second in between.
    std::chrono::seconds logEvery{1};
    // "--cycle-ms N": a cycle of the five requests starts at most every N ms;
    // 0 asks as fast as the box answers.
    int cycleMs = 0;

    static constexpr int MaxLogEverySeconds = 86400;
    static constexpr int MaxCycleMs = 60000;
};

// The rows of the options above, setting options; a bad value is left for
// the program to word.
QList<OptionRow> engineOptionRows(EngineOptions &options);

void applyEngineOptions(Engine &engine, const EngineOptions &options);
