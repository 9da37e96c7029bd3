#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::bench {

// Collects every repetition's time and counters per benchmark, so a run can end with one summary line per
// comparison or figure:
//   compare <name> ours_ms=<median> peer_ms=<median> ratio=<ours/peer> peer=<library> [note=...]
//       ours_threads=<n> peer_threads=<n>
//   figure <name> <value> <unit>
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Median of the repetitions in the benchmark's time unit; 0 when the benchmark did not run.
    double median(const std::string& name) const;
    // Median over the repetitions of a counter the benchmark set; nothing when it did not run or set none.
    std::optional<double> counter(const std::string& name, const std::string& key) const;

    // The line for "<name>/ours" against "<name>/<peer>" when both ran. `note` (no spaces) goes before the thread
    // counts, which always end the line.
    void printCompare(const std::string& name, const std::string& peer, int oursThreads, int peerThreads,
        const std::string& note = {}) const;
    void printFigure(const std::string& name, double value, const char* unit, int decimals = 2) const;

private:
    std::map<std::string, std::vector<double>> m_times;
    std::map<std::string, std::map<std::string, std::vector<double>>> m_counters;
};

// Google Benchmark's setup with this project's defaults ahead of the command line's own flags (which win):
// `repetitions` repetitions, randomly interleaved so that ours and the peer alternate and a noisy machine shifts
// both alike.
void initializeBenchmarks(int argc, char** argv, int repetitions);
// After initializeBenchmarks: whether the run only lists the benchmarks, and whether its filter selects `name`. For
// measurements that must come first, before the benchmarks grow the process.
bool isListingOnly();
bool isSelected(const std::string& name);

} // namespace qv::bench
