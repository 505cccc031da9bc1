#include "simbridge/batch.h"

#include <gtest/gtest.h>

#include <set>

#include "simbridge/params.h"

namespace tavrel {
namespace {

BattleSetup setupOf(const char* query) {
    ParamList params;
    params.replace(splitParams(query, "&"));
    return readSetup(params);
}

void expectSameTally(const Tally& a, const Tally& b) {
    EXPECT_EQ(a.runs, b.runs);
    EXPECT_EQ(a.wins, b.wins);
    EXPECT_EQ(a.losses, b.losses);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.rounds, b.rounds);
    EXPECT_EQ(a.survivors1, b.survivors1);
    EXPECT_EQ(a.survivors2, b.survivors2);
}

TEST(RunBatch, ThreadCountDoesNotChangeTheResult) {
    // An even battle with rapid fire, whose outcome varies from run to run.
    const BattleSetup setup = setupOf("sim=1&I=25&SH=4&I2=25&SH2=4");
    const BatchResult one = runBatch(setup, 203, 1, 99);
    EXPECT_EQ(one.tally.runs, 203);
    // All three outcomes occur, or equal tallies would prove little.
    EXPECT_GT(one.tally.wins, 0);
    EXPECT_GT(one.tally.losses, 0);
    EXPECT_GT(one.tally.draws, 0);
    for (const unsigned threads : {2u, 5u, 8u, 300u}) {
        const BatchResult many = runBatch(setup, 203, threads, 99);
        expectSameTally(many.tally, one.tally);
        EXPECT_EQ(many.shots, one.shots) << threads;
        EXPECT_EQ(many.draws, one.draws) << threads;
    }
}

TEST(RunBatch, SeedChangesTheBattles) {
    const BattleSetup setup = setupOf("sim=1&I=40&RB2=30&LP2=1");
    EXPECT_NE(runBatch(setup, 20, 2, 1).draws, runBatch(setup, 20, 2, 2).draws);
}

TEST(RunBatch, RunsAreTalliedOnce) {
    const BatchResult r = runBatch(setupOf("sim=1&SH=5"), 1000, 7, 3);
    EXPECT_EQ(r.tally.runs, 1000);
    EXPECT_EQ(r.tally.wins, 1000);
    EXPECT_EQ(r.tally.rounds, 1000);
    EXPECT_EQ(r.tally.survivors1[1], 5000);
}

TEST(ThreadsForMemory, EveryThreadsBattleFitsInHalfTheMemory) {
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    struct Case {
        unsigned wanted;
        std::int64_t units, memory;
        unsigned threads;
    };
    // clang-format off
    for (const Case& c : {Case{8,  1'000,      16 * kGiB, 8},   // small battles: all threads
                          Case{8,  50'000'000, 16 * kGiB, 3},   // 8 GiB at 2.4 GB a battle
                          Case{8,  50'000'000, 1 * kGiB,  1},   // never fewer than one
                          Case{15, 1'340'000,  23 * kGiB, 15},
                          Case{4,  0,          16 * kGiB, 4},   // no units, nothing to fit
                          Case{4,  1'000,      0,         4}})  // memory unknown
    // clang-format on
    {
        EXPECT_EQ(threadsForMemory(c.wanted, c.units, c.memory), c.threads)
            << c.wanted << " threads, " << c.units << " units, " << c.memory << " bytes";
    }
}

TEST(RunSeed, EveryRunHasItsOwnStream) {
    std::set<std::uint64_t> seen;
    for (const std::uint64_t seed : {0ull, 1ull, 2ull})
        for (std::int64_t run = 0; run < 1000; ++run)
            seen.insert(runSeed(seed, run));
    EXPECT_EQ(seen.size(), 3000u);
}

}  // namespace
}  // namespace tavrel
