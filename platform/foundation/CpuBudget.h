#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// How many threads of computation this process may keep busy: the CPUs its affinity allows, capped by the CPU
// quota of its cgroup and every cgroup above it, unless QV_THREADS names a count. Never below 1.
unsigned computeThreadBudget();

// The pieces, apart so that each can be checked on its own.
// The CPUs the process may run on (sched_getaffinity); the online count when the mask cannot be read.
unsigned affinityCpuCount();
// The tightest `cpu.max` quota, in CPUs, from the process's cgroup up to the hierarchy's root (cgroup v2), read
// under `cgroupRoot` for the process named by `procSelfCgroup` (the text of /proc/self/cgroup); nothing when no
// quota is set or the files cannot be read.
std::optional<double> cgroupCpuQuota(const std::filesystem::path& cgroupRoot, std::string_view procSelfCgroup);
// One `cpu.max` file's text ("max 100000" or "<quota> <period>"), in CPUs; nothing for no limit or bad text.
std::optional<double> parseCpuMax(std::string_view text);
// The budget from its parts: the override when it is a whole number from 1 to 1024, else the affinity count
// capped by the quota rounded up.
unsigned threadBudgetFrom(unsigned affinityCpus, std::optional<double> quotaCpus, const char* threadsOverride);

} // namespace qv
