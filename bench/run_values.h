#pragma once

// Keeps what each benchmark run reported while printing it as usual, so that
// a benchmark's main() can print ratios measured in the same run.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class RunValues : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            m_runs.push_back(r);
    }

    // A counter of the first run whose name contains `name`; 0 when none has it.
    double counter(const std::string &name, const std::string &counterName) const
    {
        for (const Run &r : m_runs) {
            const auto it = r.counters.find(counterName);
            if (r.benchmark_name().find(name) != std::string::npos && it != r.counters.end())
                return it->second.value;
        }
        return 0;
    }

    // The median CPU time, in the benchmark's unit, of a benchmark run with
    // repetitions whose name starts with `name`; 0 when there is none.
    double medianCpuTime(const std::string &name) const
    {
        for (const Run &r : m_runs) {
            const std::string run = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" &&
                (run == name || run.rfind(name + "/", 0) == 0))
                return r.GetAdjustedCPUTime();
        }
        return 0;
    }

private:
    std::vector<Run> m_runs;
};
