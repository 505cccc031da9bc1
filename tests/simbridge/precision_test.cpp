#include "simbridge/precision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>

#include "simbridge/page_query.h"
#include "simbridge/request.h"

namespace tavrel {
namespace {

Tally tallyOf(std::int64_t attackerWins, std::int64_t defenderWins, std::int64_t draws) {
    Tally t;
    t.runs = attackerWins + defenderWins + draws;
    t.attackerWins = attackerWins;
    t.defenderWins = defenderWins;
    t.draws = draws;
    return t;
}

// The 95 % Wilson half-widths worked out by hand: n/(n + z^2) with z^2 = 3.8415 for a share at 0
// or at all, and for 50 of 100 z * sqrt(0.25 / 100 + z^2 / 40000) / (1 + z^2 / 100).
TEST(PrecisionOf, HalfWidthsOfTheThreeShares) {
    const PrecisionReached all = precisionOf(tallyOf(100, 0, 0), PrecisionGoal{2, 1000, 100});
    for (const double half : all.halfWidths)
        EXPECT_NEAR(half, 50 * 3.8415 / 103.8415, 1e-3);
    EXPECT_TRUE(all.reached);
    EXPECT_FALSE(all.mostReached);

    const PrecisionReached even = precisionOf(tallyOf(50, 50, 0), PrecisionGoal{9, 100, 100});
    EXPECT_NEAR(even.halfWidths[0], 9.617, 1e-3);
    EXPECT_NEAR(even.halfWidths[1], 9.617, 1e-3);
    EXPECT_NEAR(even.halfWidths[2], 1.850, 1e-3);
    EXPECT_FALSE(even.reached);
    EXPECT_TRUE(even.mostReached);  // 100 battles were the most
    // Within the goal at exactly the most: the goal reached, not the most.
    const PrecisionReached atMost = precisionOf(tallyOf(50, 50, 0), PrecisionGoal{10, 100, 100});
    EXPECT_TRUE(atMost.reached);
    EXPECT_FALSE(atMost.mostReached);
}

struct BlockCase {
    const char* name;
    Tally tally;
    PrecisionGoal goal;
    std::int64_t next;
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class NextBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(NextBlock, DecidesAfterWholeBlocks) {
    EXPECT_EQ(nextBlock(GetParam().tally, GetParam().goal), GetParam().next);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sequences, NextBlock,
    ::testing::Values(
        BlockCase{"FirstBlock",               Tally{},                  {1, 1'000'000, 100}, 100},
        BlockCase{"FirstBlockCutAtTheMost",   Tally{},                  {1, 30, 100},        30},
        // All wins of 100: every half-width 1.85 points.
        BlockCase{"ReachedTwoPoints",         tallyOf(100, 0, 0),       {2, 1'000'000, 100}, 0},
        BlockCase{"NotYetOnePoint",           tallyOf(100, 0, 0),       {1, 1'000'000, 100}, 100},
        // 50 of 100 each way: 9.62 points for the wins and the losses, 1.85 for the draws.
        BlockCase{"EvenWithinTenPoints",      tallyOf(50, 50, 0),       {10, 1'000'000, 100}, 0},
        BlockCase{"EvenNotWithinNine",        tallyOf(50, 50, 0),       {9, 1'000'000, 100}, 100},
        BlockCase{"OneShareAloneHoldsItBack", tallyOf(90, 0, 10),       {5, 1'000'000, 100}, 100},
        // From ten blocks on, a tenth of the battles fought in whole blocks.
        BlockCase{"TenBlocksFought",          tallyOf(500, 500, 0),     {0.1, 1'000'000, 100}, 100},
        BlockCase{"ATenthInWholeBlocks",      tallyOf(1250, 1250, 0),   {0.1, 1'000'000, 100}, 200},
        BlockCase{"ATenthRoundedDown",        tallyOf(6000, 6345, 0),   {0.1, 1'000'000, 100}, 1200},
        BlockCase{"OtherBlockSize",           tallyOf(3000, 3000, 0),   {0.1, 1'000'000, 250}, 500},
        BlockCase{"LastBlockEndsAtTheMost",   tallyOf(475, 475, 0),     {1, 1000, 100},      50},
        BlockCase{"MostFought",               tallyOf(500, 500, 0),     {1, 1000, 100},      0}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

RequestOrder orderFor(const std::string& query, const PrecisionGoal& goal, unsigned threads = 0) {
    RequestOrder order;
    order.setup = setupFromAddress(query);
    order.precision = goal;
    order.threads = threads;
    order.seed = 77;
    return order;
}

// Shuttles with nobody to fight win every battle, so the shares' half-widths are those of all of
// n: n / (n + 3.8415) x 50 points; the first whole block where that is within the goal ends it.
TEST(FightToAPrecision, StopsAtTheFirstBlockWithinTheGoal) {
    for (const auto& [goal, battles] : {std::pair{2.0, 100}, {1.0, 200}, {0.5, 400}, {0.1, 2000}}) {
        const FoughtRequest r = fightRequest(orderFor("sim=1&SH=5", {goal, 1'000'000, 100}));
        ASSERT_TRUE(r.precision) << goal;
        EXPECT_EQ(r.tally.runs, battles) << goal;
        EXPECT_TRUE(r.precision->reached) << goal;
        EXPECT_FALSE(r.precision->mostReached) << goal;
        ASSERT_TRUE(r.statistics);
        EXPECT_EQ(r.statistics->battles, battles);
        EXPECT_EQ(r.figures.attackerWinPercent, 100);
        for (const double half : r.precision->halfWidths)
            EXPECT_LE(half, goal);
    }
}

TEST(FightToAPrecision, TheMostReachedIsSaid) {
    const FoughtRequest r = fightRequest(orderFor("sim=1&SH=5", {0.5, 250, 100}));
    EXPECT_EQ(r.tally.runs, 250);
    ASSERT_TRUE(r.precision);
    EXPECT_FALSE(r.precision->reached);
    EXPECT_TRUE(r.precision->mostReached);
    EXPECT_NEAR(r.precision->halfWidths[0], 50 * 3.8415 / 253.8415, 1e-3);
    EXPECT_EQ(r.statistics->battles, 250);
}

// The blocks are the seed's batch from its first battle: the request to a precision shows what a
// request of as many battles shows, for any threads.
TEST(FightToAPrecision, SameBattlesAsACountWhateverTheThreads) {
    const std::string query = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";
    const FoughtRequest one = fightRequest(orderFor(query, {4, 1'000'000, 100}, 1));
    ASSERT_TRUE(one.precision);
    EXPECT_TRUE(one.precision->reached);
    // Uneven outcomes need several blocks; equal counts of a single block would prove little.
    EXPECT_GE(one.tally.runs, 300);
    EXPECT_EQ(one.tally.runs % 100, 0);
    EXPECT_GT(*std::max_element(one.precision->halfWidths.begin(), one.precision->halfWidths.end()),
              3);
    for (const unsigned threads : {3u, 8u}) {
        const FoughtRequest many = fightRequest(orderFor(query, {4, 1'000'000, 100}, threads));
        EXPECT_EQ(many.tally.runs, one.tally.runs) << threads;
        EXPECT_EQ(many.statements, one.statements) << threads;
        EXPECT_EQ(many.draws, one.draws) << threads;
        EXPECT_EQ(many.precision->halfWidths, one.precision->halfWidths) << threads;
        EXPECT_EQ(many.statistics->losses[0].both.p95, one.statistics->losses[0].both.p95);
    }
    RequestOrder count = orderFor(query, {}, 4);
    count.precision.reset();
    count.runs = static_cast<std::int32_t>(one.tally.runs);
    const FoughtRequest counted = fightRequest(count);
    EXPECT_EQ(counted.statements, one.statements);
    EXPECT_FALSE(counted.precision);
    EXPECT_EQ(counted.statistics->named.worst, one.statistics->named.worst);
    EXPECT_EQ(counted.statistics->attackerLosses.counts, one.statistics->attackerLosses.counts);
    // One block fewer was not within the goal.
    count.runs -= 100;
    EXPECT_FALSE(precisionOf(fightRequest(count).tally, {4, 1'000'000, 100}).reached);
}

TEST(FightToAPrecision, StopEndsIt) {
    BatchControl control;
    control.stop = true;
    const FoughtRequest r = fightRequest(
        orderFor("sim=1&I=300&SH=30&I2=300&LP2=3", {0.1, 1'000'000, 100}, 2), &control);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.precision);
    EXPECT_TRUE(r.statements.empty());
}

TEST(FightToAPrecision, RefusesGoalsOutOfRange) {
    for (const PrecisionGoal& goal :
         {PrecisionGoal{0.09, 1000, 100}, PrecisionGoal{10.01, 1000, 100}, PrecisionGoal{1, 0, 100},
          PrecisionGoal{1, 1000, 0}})
        EXPECT_THROW(fightRequest(orderFor("sim=1&SH=5", goal)), std::invalid_argument)
            << goal.halfWidth;
    EXPECT_TRUE(validGoal({kLeastHalfWidth, 1, 1}));
    EXPECT_TRUE(validGoal({kMostHalfWidth, 1, 1}));
}

}  // namespace
}  // namespace tavrel
