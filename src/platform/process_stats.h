#pragma once

#include <optional>

// The program's own process as Prometheus's client libraries describe it
// (the standard process_* metrics), read from /proc. None where there is no
// /proc to read.
struct ProcessStats {
    double cpuSeconds = 0;       // user and system time
    double residentBytes = 0;
    double virtualBytes = 0;
    double startTimeSeconds = 0; // since the epoch
    int openFds = 0;
    double maxFds = 0;           // the soft limit
};
std::optional<ProcessStats> readProcessStats();
