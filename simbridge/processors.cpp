#include "simbridge/processors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrel {

namespace {

// The blank-separated words of text.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(" \t\n", at);
        if (at == std::string_view::npos)
            return result;
        const std::size_t end = std::min(text.find_first_of(" \t\n", at), text.size());
        result.push_back(text.substr(at, end - at));
        at = end;
    }
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> result;
    while (true) {
        const std::size_t cut = text.find(separator);
        result.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos)
            return result;
        text.remove_prefix(cut + 1);
    }
}

// A whole number above 0 and nothing else, blanks around it aside.
std::optional<std::int64_t> positive(std::string_view text) {
    const std::vector<std::string_view> w = words(text);
    if (w.size() != 1)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), value);
    if (ec != std::errc{} || end != w[0].data() + w[0].size() || value <= 0)
        return std::nullopt;
    return value;
}

// mountinfo writes a blank, a tab, a newline and a backslash in a path as \040, \011, \012, \134.
std::string unescape(std::string_view path) {
    std::string result;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 3 < path.size()) {
            const std::string_view digits = path.substr(i + 1, 3);
            int value = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + 3, value, 8);
            if (ec == std::errc{} && end == digits.data() + 3) {
                result += static_cast<char>(value);
                i += 3;
                continue;
            }
        }
        result += path[i];
    }
    return result;
}

// A hierarchy that limits the CPU: where it is mounted and which of its cgroups that mount shows.
struct CpuHierarchy {
    bool v2 = false;
    std::string root, mountPoint;
};

std::vector<CpuHierarchy> cpuHierarchies(std::string_view mountInfo) {
    std::vector<CpuHierarchy> found;
    for (const std::string_view line : split(mountInfo, '\n')) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const std::vector<std::string_view> w = words(line);
        const auto dash = std::find(w.begin(), w.end(), "-");
        if (w.size() < 6 || dash == w.end() || w.end() - dash < 4)
            continue;
        const std::string_view type = dash[1];
        const std::vector<std::string_view> options = split(dash[3], ',');
        const bool v1 =
            type == "cgroup" && std::find(options.begin(), options.end(), "cpu") != options.end();
        if (type == "cgroup2" || v1)
            found.push_back({type == "cgroup2", unescape(w[3]), unescape(w[4])});
    }
    return found;
}

// The cgroup of the process in a hierarchy, as /proc/self/cgroup names it; nothing when it is in
// none of that kind.
std::optional<std::string> cgroupPath(std::string_view cgroups, bool v2) {
    for (const std::string_view line : split(cgroups, '\n')) {
        // HIERARCHY-ID:CONTROLLERS:PATH; the path may hold ":" itself.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
            continue;
        const std::string_view id = line.substr(0, first);
        const std::vector<std::string_view> controllers =
            split(line.substr(first + 1, second - first - 1), ',');
        const bool cpu =
            std::find(controllers.begin(), controllers.end(), "cpu") != controllers.end();
        if (v2 ? (id == "0" && controllers.size() == 1 && controllers[0].empty()) : cpu)
            return std::string(line.substr(second + 1));
    }
    return std::nullopt;
}

// The folder of the process's cgroup under the hierarchy's mount point. A cgroup outside what the
// mount shows (another cgroup namespace's view) is taken as the mount's top.
std::string cgroupFolder(const CpuHierarchy& h, const std::string& path) {
    std::string relative;
    if (h.root == "/")
        relative = path;
    else if (path == h.root || path.starts_with(h.root + "/"))
        relative = path.substr(h.root.size());
    if (relative == "/")
        relative.clear();
    return h.mountPoint + relative;
}

std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processors of the affinity mask of the calling thread; 0 when it cannot be read.
unsigned affinityProcessors() {
    // A mask of the fixed size holds 1024 processors; larger machines need a larger one.
    for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set)
            return 0;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read)
            return static_cast<unsigned>(count);
        if (errno != EINVAL)
            return 0;
    }
    return 0;
}

}  // namespace

std::optional<double> cpuMaxQuota(std::string_view text) {
    const std::vector<std::string_view> w = words(text);
    if (w.size() != 2)
        return std::nullopt;
    const std::optional<std::int64_t> quota = positive(w[0]), period = positive(w[1]);
    if (!quota || !period)
        return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

std::optional<double> cfsQuota(std::string_view quota, std::string_view period) {
    const std::optional<std::int64_t> q = positive(quota), p = positive(period);
    if (!q || !p)
        return std::nullopt;
    return static_cast<double>(*q) / static_cast<double>(*p);
}

std::optional<double> cgroupProcessorQuota(std::string_view mountInfo, std::string_view cgroups,
                                           const FileReader& read) {
    std::optional<double> least;
    for (const CpuHierarchy& h : cpuHierarchies(mountInfo)) {
        const std::optional<std::string> path = cgroupPath(cgroups, h.v2);
        if (!path)
            continue;
        // Every cgroup on the way up limits the ones below it.
        std::string folder = cgroupFolder(h, *path);
        while (true) {
            std::optional<double> limit;
            if (h.v2) {
                if (const auto text = read(folder + "/cpu.max"))
                    limit = cpuMaxQuota(*text);
            } else {
                const auto quota = read(folder + "/cpu.cfs_quota_us");
                const auto period = read(folder + "/cpu.cfs_period_us");
                if (quota && period)
                    limit = cfsQuota(*quota, *period);
            }
            if (limit && (!least || *limit < *least))
                least = limit;
            if (folder.size() <= h.mountPoint.size())
                break;
            folder.resize(folder.rfind('/'));
        }
    }
    return least;
}

unsigned usableProcessors() {
    unsigned count = affinityProcessors();
    if (count == 0)
        count = std::max(1u, std::thread::hardware_concurrency());
    const auto mountInfo = readText("/proc/self/mountinfo");
    const auto cgroups = readText("/proc/self/cgroup");
    if (mountInfo && cgroups) {
        if (const auto quota = cgroupProcessorQuota(*mountInfo, *cgroups, readText)) {
            // A quota of 1.5 processors keeps two threads busy three quarters of the time: as much
            // work as it allows, where one thread would leave half a processor unused.
            const double allowed = std::max(1.0, std::ceil(*quota));
            count = std::min(count, static_cast<unsigned>(std::min(allowed, 1e6)));
        }
    }
    return count;
}

}  // namespace tavrel
