#pragma once

#include <QString>
#include <QStringList>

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

enum class OptionTaken { NotOurs, Taken, BadValue };

// Takes args[i] when it is one of the options above, with its value as the
// next word or after '='; i is left on the last word taken.
OptionTaken takeEngineOption(const QStringList &args, qsizetype &i, EngineOptions &options);

void applyEngineOptions(Engine &engine, const EngineOptions &options);
