#pragma once

// How many processors this process may use. std::thread::hardware_concurrency() counts the
// machine's, whatever the process's affinity mask and its cgroup's CPU quota allow.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The processors this process may run on: those of its affinity mask, no more than its cgroups'
// CPU quota rounded up; at least 1.
unsigned usableProcessors();

// A file's text; nothing when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The CPU quota that the cgroups of a process set, in processors: the smallest limit on the way
// from its cgroup up to the top of every mounted hierarchy with the CPU controller, cgroup v2
// ("cpu.max") or v1 ("cpu.cfs_quota_us" over "cpu.cfs_period_us"); nothing when none is set.
// mountInfo and cgroups are the texts of /proc/self/mountinfo and /proc/self/cgroup; the
// limits' files are read through read.
std::optional<double> cgroupProcessorQuota(std::string_view mountInfo, std::string_view cgroups,
                                           const FileReader& read);

// The limit of a cgroup v2 "cpu.max" text, "QUOTA PERIOD" in microseconds; "max" for QUOTA, or a
// text that is not two positive numbers, sets none.
std::optional<double> cpuMaxQuota(std::string_view text);

// The limit of the cgroup v1 texts of "cpu.cfs_quota_us" and "cpu.cfs_period_us"; a quota of -1,
// or a text that is not a positive number, sets none.
std::optional<double> cfsQuota(std::string_view quota, std::string_view period);

}  // namespace tavrel
