/*
 * Gathers each repetition's real time and counters under the benchmark's function name, then
 * answers medians and prints summary lines from them. initializeBenchmarks has to run before the
 * two queries at the end: it records whether the run only lists and gives the library the filter
 * that isSelected reads. The medians have values only after the benchmarks have run with this
 * reporter.
 */
#include "bench/SummaryReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

namespace qv::bench {

namespace {

// `values` must not be empty. An even count takes the mean of the middle two: 1, 2, 3, 10 gives
// 2.5.
double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

void SummaryReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
        // With repetitions the library also reports aggregates such as the mean, which would
        // distort the median if stored as samples.
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        // The bare function name leaves out suffixes such as /real_time, so lookups can use the
        // name given at registration.
        const std::string& name = run.run_name.function_name;
        m_times[name].push_back(run.GetAdjustedRealTime());
        for (const auto& [key, value] : run.counters)
            m_counters[name][key].push_back(value.value);
    }
}

double SummaryReporter::median(const std::string& name) const
{
    auto it = m_times.find(name);
    return it == m_times.end() || it->second.empty() ? 0 : medianOf(it->second);
}

std::optional<double> SummaryReporter::counter(const std::string& name, const std::string& key) const
{
    auto it = m_counters.find(name);
    if (it == m_counters.end())
        return std::nullopt;
    auto values = it->second.find(key);
    if (values == it->second.end() || values->second.empty())
        return std::nullopt;
    return medianOf(values->second);
}

void SummaryReporter::printCompare(
    const std::string& name, const std::string& peer, int oursThreads, int peerThreads, const std::string& note) const
{
    const double ours = median(name + "/ours");
    const double theirs = median(name + "/" + peer);
    if (ours <= 0 || theirs <= 0)
        return;
    std::printf("compare %s ours_ms=%.2f peer_ms=%.2f ratio=%.3f peer=%s%s%s ours_threads=%d peer_threads=%d\n",
        name.c_str(), ours, theirs, ours / theirs, peer.c_str(), note.empty() ? "" : " note=", note.c_str(),
        oursThreads, peerThreads);
}

void SummaryReporter::printFigure(const std::string& name, double value, const char* unit, int decimals) const
{
    std::printf("figure %s %.*f %s\n", name.c_str(), decimals, value, unit);
}

namespace {
bool g_listingOnly = false;
} // namespace

void initializeBenchmarks(int argc, char** argv, int repetitions)
{
    for (int i = 1; i < argc; ++i)
        g_listingOnly = g_listingOnly || std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0;
    // Static, because the argument list passes pointers into these strings and they stay valid
    // after this function returns.
    static std::string repetitionFlag, interleaveFlag;
    repetitionFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    interleaveFlag = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, { repetitionFlag.data(), interleaveFlag.data() });
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
}

bool isListingOnly() { return g_listingOnly; }

bool isSelected(const std::string& name)
{
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all")
        return true;
    try {
        return std::regex_search(name, std::regex(filter, std::regex::extended));
    } catch (const std::regex_error&) {
        // A filter that is no valid regular expression counts as selecting everything.
        return true;
    }
}

} // namespace qv::bench
