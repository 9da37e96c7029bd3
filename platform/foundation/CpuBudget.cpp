/*
 * Works out a thread count from the CPU affinity mask, the cgroup v2 quotas and the QV_THREADS
 * variable. computeThreadBudget() gathers these inputs from the system and threadBudgetFrom()
 * combines them without touching it. A source that cannot be read drops out, leaving the remaining
 * ones to decide.
 */
#include "platform/foundation/CpuBudget.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace qv {

namespace {

constexpr unsigned kMostThreads = 1024;

std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cgroup v2 path of the process ("0::/a/b"), or nothing on a host without the unified hierarchy.
std::optional<std::string> unifiedCgroupPath(std::string_view procSelfCgroup)
{
    while (!procSelfCgroup.empty()) {
        const size_t end = procSelfCgroup.find('\n');
        std::string_view line = procSelfCgroup.substr(0, end);
        if (line.starts_with("0::"))
            return std::string(line.substr(3));
        if (end == std::string_view::npos)
            break;
        procSelfCgroup.remove_prefix(end + 1);
    }
    return std::nullopt;
}

} // namespace

unsigned affinityCpuCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails if the kernel's mask is larger than cpu_set_t; the online count then stands
    // in, and 1 if that is unavailable too.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return unsigned(count);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1;
}

std::optional<double> parseCpuMax(std::string_view text)
{
    // The file's text ends in a newline, which would make the whole-string number check below
    // fail.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    const size_t space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view quotaText = text.substr(0, space), periodText = text.substr(space + 1);
    long long quota = 0, period = 0;
    auto parse = [](std::string_view s, long long& out) {
        auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), out);
        // Requiring a positive number also rules out division by a zero period. "150000 100000"
        // gives 1.5 CPUs.
        return error == std::errc() && end == s.data() + s.size() && out > 0;
    };
    if (quotaText == "max" || !parse(quotaText, quota) || !parse(periodText, period))
        return std::nullopt;
    return double(quota) / double(period);
}

std::optional<double> cgroupCpuQuota(const std::filesystem::path& cgroupRoot, std::string_view procSelfCgroup)
{
    auto path = unifiedCgroupPath(procSelfCgroup);
    if (!path)
        return std::nullopt;
    std::optional<double> tightest;
    // Every cgroup on the way up limits the process; the root has no cpu.max.
    std::filesystem::path relative = std::filesystem::path(*path).relative_path().lexically_normal();
    // For "/a/b" this reads a/b, then a, and stops at the empty path. The leading slash had to go,
    // since appending an absolute path would replace cgroupRoot. A level with no file or with
    // "max" leaves the result unchanged.
    for (;;) {
        if (relative.empty() || relative == ".")
            break;
        if (auto text = readSmallFile(cgroupRoot / relative / "cpu.max")) {
            if (auto quota = parseCpuMax(*text))
                tightest = tightest ? std::min(*tightest, *quota) : *quota;
        }
        relative = relative.parent_path();
    }
    return tightest;
}

unsigned threadBudgetFrom(unsigned affinityCpus, std::optional<double> quotaCpus, const char* threadsOverride)
{
    // A bad override such as "0", "8x" or "2000" is ignored, and the computed budget applies.
    if (threadsOverride && *threadsOverride) {
        unsigned value = 0;
        const std::string_view text(threadsOverride);
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && value >= 1 && value <= kMostThreads)
            return value;
    }
    unsigned budget = std::clamp(affinityCpus, 1u, kMostThreads);
    // With 8 CPUs and a quota of 1.5, the quota rounds up to 2 and the budget is 2. Clamping
    // happens while the value is still a double, because converting one too large for unsigned is
    // undefined.
    if (quotaCpus && *quotaCpus > 0)
        budget = std::min(budget, unsigned(std::clamp(std::ceil(*quotaCpus), 1.0, double(kMostThreads))));
    return budget;
}

unsigned computeThreadBudget()
{
    const auto cgroup = readSmallFile("/proc/self/cgroup");
    const auto quota = cgroup ? cgroupCpuQuota("/sys/fs/cgroup", *cgroup) : std::nullopt;
    return threadBudgetFrom(affinityCpuCount(), quota, std::getenv("QV_THREADS"));
}

} // namespace qv
