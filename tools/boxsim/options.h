#pragma once

#include "box.h"
#include "wave.h"

#include <array>
#include <map>
#include <optional>
#include <string>

namespace boxsim {

struct Options {
    std::array<Wave, inputCount> waves = defaultWaves();
    int splitGapMs = -1; // below 0: each reply goes out in one write
    int latencyMs = 0;
    long long silentAfter = -1;        // below 0: answer for ever
    std::map<long long, Fault> faults; // by request number, counted from 1
    std::map<long long, int> freezes;  // ms, by the request that starts them
    std::string logPath;               // empty: no log; "-": standard output
    bool help = false;
};

// Reads the command line; on a mistake returns nothing and says why.
std::optional<Options> parseOptions(int argc, const char *const *argv, std::string *error);

std::string helpText(const std::string &program);

} // namespace boxsim
