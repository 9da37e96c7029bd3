#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace qv::bench {

// Collects every repetition's time per benchmark so a run can print medians in its summary lines.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                m_times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
    }

    // Median of the repetitions in the benchmark's time unit; 0 when the benchmark did not run.
    double median(const std::string& name) const
    {
        auto it = m_times.find(name);
        if (it == m_times.end() || it->second.empty())
            return 0;
        auto values = it->second;
        std::sort(values.begin(), values.end());
        const size_t mid = values.size() / 2;
        return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> m_times;
};

} // namespace qv::bench
