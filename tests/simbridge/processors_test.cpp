/*
 * Checks how many processors a process may use, from parsing the limit text up to the process's
 * own answer. The first tests hand file contents straight to the two parsers. The parameterized
 * cases then run the whole search: quotaOf gives cgroupProcessorQuota a mount table, a cgroup list
 * and a reader backed by a map, so their results don't depend on the cgroups of the machine
 * running them. The last test does depend on the machine: it narrows the calling thread's affinity
 * mask and has to put it back for whatever runs later in that thread.
 */
#include "simbridge/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <map>
#include <optional>
#include <string>

namespace tavrel {
namespace {

// ---- The limit files --------------------------------------------------------------------------

TEST(CpuMaxQuota, QuotaOverPeriod) {
    // Quota divided by period: 150000 / 100000 = 1.5. The expected values are exact in binary, so
    // plain equality on doubles is enough. The newline that ends such a file may be there or not.
    EXPECT_EQ(cpuMaxQuota("150000 100000\n"), 1.5);
    EXPECT_EQ(cpuMaxQuota("400000 100000"), 4.0);
    EXPECT_EQ(cpuMaxQuota("50000 100000\n"), 0.5);
    // Text that gives no usable limit yields nullopt, not an error or a zero: the word max, an
    // empty file, a quota that is not positive, a missing or zero period, a third field, or
    // letters after the digits.
    for (const char* none : {"max 100000\n", "max", "", "0 100000", "-1 100000", "150000",
                             "150000 0", "150000 100000 7", "15x 100000"})
        EXPECT_EQ(cpuMaxQuota(none), std::nullopt) << none;
}

TEST(CfsQuota, QuotaOverPeriod) {
    EXPECT_EQ(cfsQuota("200000\n", "100000\n"), 2.0);
    EXPECT_EQ(cfsQuota("25000", "100000"), 0.25);
    // In cgroup v1 a quota of -1 means unlimited, so it must not come out as -0.01 processors. A
    // zero period has to be caught before the division.
    EXPECT_EQ(cfsQuota("-1\n", "100000\n"), std::nullopt);
    EXPECT_EQ(cfsQuota("200000", "0"), std::nullopt);
    EXPECT_EQ(cfsQuota("", "100000"), std::nullopt);
}

// ---- Finding them -----------------------------------------------------------------------------

// The files of one imagined machine, by path.
using Files = std::map<std::string, std::string>;

// Runs the search against the given files alone. A path missing from the map reads as nullopt, the
// way a file that can't be opened would, so a case lists just the files that matter to it.
std::optional<double> quotaOf(const char* mountInfo, const char* cgroups, const Files& files) {
    return cgroupProcessorQuota(mountInfo, cgroups,
                                [&](const std::string& path) -> std::optional<std::string> {
                                    const auto it = files.find(path);
                                    if (it == files.end())
                                        return std::nullopt;
                                    return it->second;
                                });
}

// cgroup v2 alone, as a systemd machine or a container of today mounts it.
constexpr char kUnifiedMounts[] =
    "22 1 0:21 / /proc rw,nosuid - proc proc rw\n"
    "26 21 0:24 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate,memory_recursiveprot\n";

// cgroup v1 with the CPU controller beside cpuacct, and an empty v2 hierarchy, as older
// systems and this project's build machines mount them.
constexpr char kHybridMounts[] =
    "36 27 0:32 / /sys/fs/cgroup rw,relatime - tmpfs tmpfs rw,mode=755\n"
    "37 36 0:33 / /sys/fs/cgroup/cpu,cpuacct rw,relatime - cgroup cgroup rw,cpu,cpuacct\n"
    "39 36 0:35 / /sys/fs/cgroup/cpuset rw,relatime - cgroup cgroup rw,cpuset\n"
    "46 36 0:42 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";

struct QuotaCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold no blanks or
    // punctuation.
    const char* name;
    const char* mounts;
    const char* cgroups;
    // The keys are the paths the search has to build. With a mount whose root is /kubepods/pod7,
    // the cgroup /kubepods/pod7/c1 is found at /sys/fs/cgroup/c1, and \040 in a mount point
    // becomes a blank.
    Files files;
    // Expected processors; nullopt where no limit applies.
    std::optional<double> quota;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// QuotaCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const QuotaCase& c, std::ostream* os) {
    *os << c.name;
}

class CgroupProcessorQuota : public ::testing::TestWithParam<QuotaCase> {};

// Where the session allows 800000 / 100000 = 8 processors and user.slice 3, the answer is 3. That
// case has no file for user-1000.slice between them, so a level without a limit file must not end
// the climb.
TEST_P(CgroupProcessorQuota, SmallestLimitOnTheWayUp) {
    const QuotaCase& c = GetParam();
    EXPECT_EQ(quotaOf(c.mounts, c.cgroups, c.files), c.quota);
}

// A v2 entry has hierarchy number 0 and an empty controller list. The path gives the search three
// levels to climb below the mount point.
const char* const kUserSlice = "0::/user.slice/user-1000.slice/session-3.scope\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Machines, CgroupProcessorQuota,
    ::testing::Values(
        QuotaCase{"UnifiedNoLimit", kUnifiedMounts, kUserSlice,
                  {{"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}}, std::nullopt},
        QuotaCase{"UnifiedOwnLimit", kUnifiedMounts, kUserSlice,
                  {{"/sys/fs/cgroup/user.slice/user-1000.slice/session-3.scope/cpu.max", "250000 100000\n"},
                   {"/sys/fs/cgroup/user.slice/cpu.max", "max 100000\n"}}, 2.5},
        // A parent's limit holds for everything below it.
        QuotaCase{"UnifiedParentLimitIsSmaller", kUnifiedMounts, kUserSlice,
                  {{"/sys/fs/cgroup/user.slice/user-1000.slice/session-3.scope/cpu.max", "800000 100000\n"},
                   {"/sys/fs/cgroup/user.slice/cpu.max", "300000 100000\n"}}, 3.0},
        // A container sees its own cgroup as the top of the hierarchy.
        QuotaCase{"UnifiedContainer", kUnifiedMounts, "0::/\n",
                  {{"/sys/fs/cgroup/cpu.max", "500000 100000\n"}}, 5.0},
        QuotaCase{"UnifiedMountOfASubtree",
                  "30 1 0:26 /kubepods/pod7 /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n",
                  "0::/kubepods/pod7/c1\n",
                  {{"/sys/fs/cgroup/c1/cpu.max", "150000 100000\n"}}, 1.5},
        QuotaCase{"HybridNoLimit", kHybridMounts,
                  "3:cpuset:/\n2:cpu,cpuacct:/\n0::/\n",
                  {{"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
                   {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        QuotaCase{"HybridLimit", kHybridMounts,
                  "3:cpuset:/\n2:cpu,cpuacct:/docker/abc\n0::/docker/abc\n",
                  {{"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "400000\n"},
                   {"/sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"},
                   {"/sys/fs/cgroup/cpu,cpuacct/docker/cpu.cfs_quota_us", "-1\n"},
                   {"/sys/fs/cgroup/cpu,cpuacct/docker/cpu.cfs_period_us", "100000\n"}}, 4.0},
        // The v2 hierarchy of a hybrid system has no CPU controller, so no cpu.max to read.
        QuotaCase{"HybridUnifiedHasNoCpuFiles", kHybridMounts, "2:cpu,cpuacct:/\n0::/\n",
                  {}, std::nullopt},
        QuotaCase{"MountPointWithABlank",
                  "37 36 0:33 / /mnt/c\\040g rw - cgroup cgroup rw,cpu\n", "4:cpu:/\n",
                  {{"/mnt/c g/cpu.cfs_quota_us", "50000\n"}, {"/mnt/c g/cpu.cfs_period_us", "100000\n"}}, 0.5},
        // "cpuset" is another controller, not "cpu".
        QuotaCase{"CpusetIsNotCpu", "39 36 0:35 / /sys/fs/cgroup/cpuset rw - cgroup cgroup rw,cpuset\n",
                  "3:cpuset:/\n",
                  {{"/sys/fs/cgroup/cpuset/cpu.cfs_quota_us", "50000\n"},
                   {"/sys/fs/cgroup/cpuset/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
        QuotaCase{"NoCgroupsMounted", "22 1 0:21 / /proc rw - proc proc rw\n", "0::/\n",
                  {}, std::nullopt},
        QuotaCase{"UnreadableFiles", "", "", {}, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// ---- The process's own ------------------------------------------------------------------------

// The affinity mask of the calling thread is what a process started under taskset inherits.
TEST(UsableProcessors, FollowTheAffinityMask) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    // The mask is only an upper bound here, so the test also holds where a cgroup quota lowers the
    // number further.
    const unsigned before = usableProcessors();
    EXPECT_GE(before, 1u);
    EXPECT_LE(before, static_cast<unsigned>(CPU_COUNT(&all)));

    // Processor 0 may lie outside the mask: if only 2 and 3 are allowed, first ends as 2. The loop
    // ends because the mask just read holds at least one processor.
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    // CPU_SET only adds a bit, so the set must be emptied first or stray bits would allow more
    // processors.
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // Kept in a variable so that the mask is restored before the value is judged; otherwise later
    // tests in this thread could stay pinned to one processor.
    const unsigned alone = usableProcessors();
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(alone, 1u);
    // The first answer comes back with the mask, so the number has to follow the mask at the time
    // of each call.
    EXPECT_EQ(usableProcessors(), before);
}

}  // namespace
}  // namespace tavrel
