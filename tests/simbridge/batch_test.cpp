#include "simbridge/batch.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "simbridge/statistics.h"

#include "simbridge/page_query.h"

namespace tavrel {
namespace {

void expectSameTally(const Tally& a, const Tally& b) {
    EXPECT_EQ(a.runs, b.runs);
    EXPECT_EQ(a.attackerWins, b.attackerWins);
    EXPECT_EQ(a.defenderWins, b.defenderWins);
    EXPECT_EQ(a.draws, b.draws);
    EXPECT_EQ(a.rounds, b.rounds);
    EXPECT_EQ(a.attackerSurvivors, b.attackerSurvivors);
    EXPECT_EQ(a.defenderSurvivors, b.defenderSurvivors);
}

TEST(RunBatch, ThreadCountDoesNotChangeTheResult) {
    // An even battle with rapid fire, whose outcome varies from run to run.
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4");
    const BatchResult one = runBatch(setup, 203, 1, 99);
    EXPECT_EQ(one.tally.runs, 203);
    // All three outcomes occur, or equal tallies would prove little.
    EXPECT_GT(one.tally.attackerWins, 0);
    EXPECT_GT(one.tally.defenderWins, 0);
    EXPECT_GT(one.tally.draws, 0);
    for (const unsigned threads : {2u, 5u, 8u, 300u}) {
        const BatchResult many = runBatch(setup, 203, threads, 99);
        expectSameTally(many.tally, one.tally);
        EXPECT_EQ(many.shots, one.shots) << threads;
        EXPECT_EQ(many.draws, one.draws) << threads;
    }
}

// A batch fought in blocks, each on threads of its own, is the batch fought at once: the blocks
// of a batch that stops at a precision, or of many set-ups fought on the same battles.
TEST(RunBatch, BlocksAddUpToTheWhole) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    BattleSample whole(setup, 203), inBlocks(setup, 203);
    const BatchResult once = runBatch(setup, RunRange{0, 203}, 4, 17, &whole);
    BatchResult blocks;
    for (const auto& [range, threads] :
         {std::pair{RunRange{0, 50}, 1u}, {RunRange{50, 51}, 3u}, {RunRange{51, 203}, 6u}})
        blocks.merge(runBatch(setup, range, threads, 17, &inBlocks));
    expectSameTally(blocks.tally, once.tally);
    EXPECT_EQ(blocks.shots, once.shots);
    EXPECT_EQ(blocks.draws, once.draws);
    EXPECT_FALSE(blocks.stopped);
    for (std::int64_t k = 0; k < 203; ++k)
        EXPECT_EQ(inBlocks.battle(k).loss, whole.battle(k).loss) << k;
    // A block is those battles of the batch whatever comes before it.
    expectSameTally(runBatch(setup, RunRange{51, 203}, 2, 17).tally,
                    runBatch(setup, RunRange{51, 203}, 5, 17).tally);
    EXPECT_EQ(runBatch(setup, RunRange{9, 9}, 2, 17).tally.runs, 0);
}

// The helper threads outlive each batch and serve any batch that asks: batches fought from several
// threads at once, as the window's requests and the planner's blocks may be, each add up as alone.
TEST(RunBatch, BatchesAtOnceFromManyThreads) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    std::vector<Tally> alone;
    for (std::uint64_t seed = 0; seed < 8; ++seed)
        alone.push_back(
            runBatch(setup, RunRange{0, 40 + 7 * static_cast<std::int64_t>(seed)}, 1, seed).tally);
    std::vector<std::vector<Tally>> together(4);
    {
        std::vector<std::jthread> callers;
        for (std::size_t caller = 0; caller < together.size(); ++caller)
            callers.emplace_back([&, caller] {
                for (int round = 0; round < 5; ++round)
                    for (std::uint64_t seed = 0; seed < 8; ++seed)
                        together[caller].push_back(
                            runBatch(setup, RunRange{0, 40 + 7 * static_cast<std::int64_t>(seed)},
                                     3 + static_cast<unsigned>(caller + seed) % 6, seed)
                                .tally);
            });
    }
    for (const std::vector<Tally>& tallies : together) {
        ASSERT_EQ(tallies.size(), 40u);
        for (std::size_t i = 0; i < tallies.size(); ++i)
            expectSameTally(tallies[i], alone[i % 8]);
    }
}

// Several set-ups fought at once, as the planner fights the blocks of its fleets: each order's
// sums, and its sample, are what the order alone gives.
TEST(RunBatch, OrdersAtOnceAddUpAsAlone) {
    const std::vector<BattleSetup> setups{setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4"),
                                          setupFromAddress("sim=1&I=40&RB2=30&LP2=1"),
                                          setupFromAddress("sim=1&KORV=3&SHT2=5")};
    BattleSample together(setups[0], 90), alone(setups[0], 90);
    const std::vector<BatchOrder> orders{{&setups[0], RunRange{10, 90}, 5, &together},
                                         {&setups[1], RunRange{0, 7}, 5, nullptr},
                                         {&setups[2], RunRange{3, 3}, 9, nullptr},
                                         {&setups[2], RunRange{0, 61}, 9, nullptr},
                                         {&setups[1], RunRange{7, 40}, 6, nullptr}};
    for (const unsigned threads : {1u, 4u, 13u}) {
        BatchControl control;
        const std::vector<BatchResult> results = runBatches(orders, threads, &control);
        ASSERT_EQ(results.size(), orders.size());
        std::int64_t battles = 0;
        for (std::size_t i = 0; i < orders.size(); ++i) {
            const BatchOrder& o = orders[i];
            const BatchResult one =
                runBatch(*o.setup, o.runs, 2, o.seed, i == 0 ? &alone : nullptr);
            expectSameTally(results[i].tally, one.tally);
            EXPECT_EQ(results[i].shots, one.shots) << i;
            EXPECT_EQ(results[i].draws, one.draws) << i;
            EXPECT_FALSE(results[i].stopped);
            battles += o.runs.size();
        }
        EXPECT_EQ(control.battlesDone.load(), battles);
        for (std::int64_t k = 10; k < 90; ++k)
            EXPECT_EQ(together.battle(k).loss, alone.battle(k).loss) << k;
    }
    EXPECT_TRUE(runBatches({}, 4).empty());
}

TEST(RunBatch, SeedChangesTheBattles) {
    const BattleSetup setup = setupFromAddress("sim=1&I=40&RB2=30&LP2=1");
    EXPECT_NE(runBatch(setup, 20, 2, 1).draws, runBatch(setup, 20, 2, 2).draws);
}

TEST(RunBatch, RunsAreTalliedOnce) {
    const BatchResult r = runBatch(setupFromAddress("sim=1&SH=5"), 1000, 7, 3);
    EXPECT_EQ(r.tally.runs, 1000);
    EXPECT_EQ(r.tally.attackerWins, 1000);
    EXPECT_EQ(r.tally.rounds, 1000);
    EXPECT_EQ(r.tally.attackerSurvivors[1], 5000);
}

// Battle K fought alone ends as battle K of a request did, survivors and losses alike, whatever
// the request's size and threads.
TEST(FightBattle, EqualsThatBattleOfTheBatch) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1");
    constexpr std::int32_t kRuns = 240;
    constexpr std::uint64_t kSeed = 9092;
    BattleSample batch(setup, kRuns);
    runBatch(setup, kRuns, 8, kSeed, &batch);

    std::set<std::int64_t> attackerLosses;
    for (const std::int64_t k : {1, 2, 17, 118, 239, 240}) {
        const FoughtBattle alone = fightBattle(setup, kSeed, k);
        ASSERT_FALSE(alone.stopped);
        BattleSample again(setup, 1);
        again.record(0, alone.rounds, alone.outcome, alone.attackerLeft, alone.defenderLeft);
        const BattleSample::Battle& expected = batch.battle(k - 1);
        EXPECT_EQ(again.battle(0).rounds, expected.rounds) << k;
        EXPECT_EQ(again.battle(0).outcome, expected.outcome) << k;
        EXPECT_EQ(again.battle(0).loss, expected.loss) << k;
        for (std::size_t c = 0; c < batch.columns().size(); ++c)
            EXPECT_EQ(again.survivors(0, c), batch.survivors(k - 1, c)) << k << " column " << c;
        attackerLosses.insert(expected.loss[0][0] + expected.loss[0][1]);
    }
    // Battles that all ended alike would not tell one stream from another.
    EXPECT_GT(attackerLosses.size(), 2u);
}

// The battles named in a request's statistics are the ones fought again.
TEST(FightBattle, NamedBattlesHaveTheirLosses) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4");
    BattleSample batch(setup, 500);
    runBatch(setup, 500, 6, 3, &batch);
    const BattleStatistics st = summarize(batch, 3);
    auto attackerLoss = [&](std::int64_t k) {
        const FoughtBattle alone = fightBattle(setup, 3, k);
        BattleSample again(setup, 1);
        again.record(0, alone.rounds, alone.outcome, alone.attackerLeft, alone.defenderLeft);
        return static_cast<double>(again.battle(0).loss[0][0] + again.battle(0).loss[0][1]);
    };
    EXPECT_EQ(attackerLoss(st.named.best), st.losses[0].both.min);
    EXPECT_EQ(attackerLoss(st.named.worst), st.losses[0].both.max);
    EXPECT_LT(st.losses[0].both.min, st.losses[0].both.max);
}

TEST(FightBattle, NumbersStartAtOne) {
    const BattleSetup setup = setupFromAddress("sim=1&SH=1&SH2=1");
    EXPECT_THROW(fightBattle(setup, 1, 0), std::invalid_argument);
    EXPECT_THROW(fightBattle(setup, 1, -3), std::invalid_argument);
}

TEST(ThreadsForMemory, EveryThreadsBattleFitsInHalfTheMemory) {
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    struct Case {
        unsigned wanted;
        std::int64_t units, memory;
        unsigned threads;
    };
    // The memory of the machine the project is built on: 15 processors, 25.3 GB.
    constexpr std::int64_t kBuildMachine = 25'270'341'632;
    // clang-format off
    for (const Case& c : {Case{8,  1'000,      16 * kGiB,     8},   // small battles: all threads
                          Case{15, 50'000'000, 16 * kGiB,     10},  // 8 GiB at 0.81 GB a battle
                          Case{15, 50'000'000, kBuildMachine, 15},  // the largest request, all
                          Case{8,  50'000'000, 1 * kGiB,      1},   // never fewer than one
                          Case{15, 50'000'000, 64 << 20,      1},
                          Case{15, 1'340'000,  23 * kGiB,     15},
                          Case{4,  0,          16 * kGiB,     4},   // no units, nothing to fit
                          Case{4,  1'000,      0,             4}})  // memory unknown
    // clang-format on
    {
        EXPECT_EQ(threadsForMemory(c.wanted, c.units, c.memory), c.threads)
            << c.wanted << " threads, " << c.units << " units, " << c.memory << " bytes";
    }
}

TEST(RunSeed, EveryRunHasItsOwnStream) {
    // The seeds are neighbours, so a plain seed + run would give run 1 of seed 0 and run 0 of seed
    // 1 the same stream, leaving 1002 distinct values.
    std::set<std::uint64_t> seen;
    for (const std::uint64_t seed : {0ull, 1ull, 2ull})
        for (std::int64_t run = 0; run < 1000; ++run)
            seen.insert(runSeed(seed, run));
    EXPECT_EQ(seen.size(), 3000u);
}

}  // namespace
}  // namespace tavrel
