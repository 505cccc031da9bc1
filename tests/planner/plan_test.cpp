#include "planner/plan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "simbridge/page_query.h"
#include "tests/support/naming.h"

namespace tavrel {
namespace {

constexpr std::uint64_t kSeed = 77;

// A small question: re-checked on fewer battles than a user's, since these tests look at the
// search.
PlanQuestion question(const std::string& defender, std::vector<PlanUnit> units,
                      double winPercent = 95, PlanObjective objective = PlanObjective::Cost) {
    PlanQuestion q;
    q.setup = setupFromAddress(defender);
    q.units = std::move(units);
    q.winPercent = winPercent;
    q.objective = objective;
    q.seed = kSeed;
    q.threads = 4;
    q.recheckBattles = 500;
    return q;
}

// Every fleet within the question's least and most counts.
std::vector<ShipCounts> wholeGrid(const PlanQuestion& q) {
    std::vector<ShipCounts> grid;
    std::function<void(std::size_t, ShipCounts)> fill = [&](std::size_t i, ShipCounts fleet) {
        if (i == q.units.size()) {
            grid.push_back(fleet);
            return;
        }
        for (std::int32_t n = q.units[i].least; n <= q.units[i].most; ++n) {
            fleet[q.units[i].type] = n;
            fill(i + 1, fleet);
        }
    };
    fill(0, ShipCounts{});
    return grid;
}

ShipCounts counts(std::initializer_list<std::pair<int, std::int32_t>> units) {
    ShipCounts fleet{};
    for (const auto& [type, n] : units)
        fleet[type] = n;
    return fleet;
}

// ---- The answer is the best of the whole grid ----------------------------------------------

struct GridCase {
    std::string name;
    std::string defender;
    std::vector<PlanUnit> units;
    double winPercent;
    PlanObjective objective;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class EnumeratedOptimum : public ::testing::TestWithParam<GridCase> {};

// Every fleet of the grid judged by the same rule on the same battles of the same seed: the
// search finds the best of them without trying them all.
TEST_P(EnumeratedOptimum, SearchFindsTheBestOfTheGrid) {
    const GridCase& c = GetParam();
    const PlanQuestion q = question(c.defender, c.units, c.winPercent, c.objective);
    const std::vector<ShipCounts> grid = wholeGrid(q);
    TrialBook book(q, nullptr, nullptr);
    const Trial* optimum = nullptr;
    int holding = 0;
    for (const Trial* trial : book.judgeAll(grid, q.winPercent)) {
        if (judge(*trial, q.winPercent, q.objective) != Verdict::Holds)
            continue;
        ++holding;
        if (!optimum || better(*trial, *optimum, q.objective))
            optimum = trial;
    }
    // A grid where every fleet holds or none does would test little.
    ASSERT_GT(holding, 0);
    ASSERT_LT(holding, static_cast<int>(grid.size()));

    // The search's own best is the first fleet re-checked, whatever its re-check shows.
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    ASSERT_FALSE(answer.rechecks.empty());
    EXPECT_EQ(fleetQuery(answer.rechecks.front().fleet), fleetQuery(optimum->fleet));
    EXPECT_EQ(fleetCost(answer.rechecks.front().fleet).total(), optimum->cost.total());
    // It did not try the whole grid.
    EXPECT_LT(answer.candidates.size(), grid.size());
}

constexpr PlanObjective kCost = PlanObjective::Cost;
constexpr PlanObjective kLoss = PlanObjective::Loss;

// Types: 1 SH, 3 I, 4 SHT, 5 KORV, 6 FR.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Problems, EnumeratedOptimum,
    ::testing::Values(
        GridCase{"oneType", "RB2=10", {{5, 0, 20}}, 95, kCost},
        GridCase{"twoTypes", "RB2=4&LP2=1", {{3, 0, 30}, {4, 0, 15}}, 95, kCost},
        GridCase{"aMixBeatsEitherAlone", "IKL2=6&MK2=1", {{3, 0, 40}, {5, 0, 8}}, 95, kCost},
        GridCase{"threeTypes", "SHT2=3&KORV2=1", {{1, 0, 10}, {3, 0, 12}, {5, 0, 6}}, 90, kCost},
        GridCase{"levels", "attack=2&shield2=3&UFL2=2&RB2=3", {{4, 0, 20}, {5, 0, 10}, {6, 0, 5}},
                 95, kCost},
        GridCase{"leastCounts", "RB2=10", {{1, 2, 25}, {3, 0, 25}}, 80, kCost},
        GridCase{"aMaximumOfZero", "RB2=10", {{1, 0, 0}, {3, 0, 25}, {5, 0, 6}}, 95, kCost},
        GridCase{"farTypes", "KORV2=2&SHT2=2", {{4, 0, 15}, {5, 0, 10}, {6, 0, 4}}, 70, kCost},
        GridCase{"highChance", "IKL2=3&UFL2=1", {{1, 0, 14}, {3, 0, 14}}, 99, kCost},
        GridCase{"lossOneType", "RB2=10", {{5, 0, 20}}, 95, kLoss},
        GridCase{"lossTwoTypes", "RB2=4&LP2=1", {{3, 0, 20}, {4, 0, 10}}, 95, kLoss},
        GridCase{"lossAMix", "IKL2=6&MK2=1", {{3, 0, 16}, {5, 0, 6}}, 95, kLoss},
        GridCase{"lossLeastCounts", "RB2=10", {{1, 2, 12}, {3, 0, 12}}, 80, kLoss}),
    fixtures::ByName());
// clang-format on

// ---- What the answer holds -----------------------------------------------------------------

TEST(FindPlan, RecheckIsTheRequestsRoad) {
    const PlanQuestion q = question("RB2=4&LP2=1", {{3, 0, 30}, {4, 0, 15}});
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    EXPECT_EQ(answer.recheckSeed, recheckSeed(kSeed));
    EXPECT_NE(answer.recheckSeed, kSeed);
    RequestOrder order;
    order.setup = q.setup;
    order.setup.attackerCounts = answer.best.fleet;
    order.runs = q.recheckBattles;
    order.seed = answer.recheckSeed;
    const FoughtRequest fought = fightRequest(order);
    EXPECT_EQ(answer.recheck.setup.attackerCounts, answer.best.fleet);
    EXPECT_EQ(answer.recheck.setup.defenderCounts, q.setup.defenderCounts);
    EXPECT_EQ(answer.recheck.tally.runs, q.recheckBattles);
    EXPECT_EQ(answer.recheck.statements, fought.statements);
    ASSERT_TRUE(answer.recheck.statistics);
    EXPECT_EQ(answer.recheck.statistics->attackerWins.count, fought.statistics->attackerWins.count);
    EXPECT_EQ(answer.recheck.statistics->losses[0].both.p95, fought.statistics->losses[0].both.p95);
    EXPECT_EQ(answer.recheck.statistics->seed, answer.recheckSeed);
}

// The re-check of order as tavrel-battle --runs order.runs --seed order.seed fights it.
FoughtRequest fought(const PlanQuestion& q, const ShipCounts& fleet, std::int64_t runs,
                     std::uint64_t seed) {
    RequestOrder order;
    order.setup = q.setup;
    order.setup.attackerCounts = fleet;
    order.runs = static_cast<std::int32_t>(runs);
    order.seed = seed;
    return fightRequest(order);
}

// The first re-check is fought on one battle, too few to confirm any chance: the next best fleet
// whose chance held is re-checked on its own seed, and the first that confirms is the answer.
TEST(FindPlan, ARecheckThatDoesNotConfirmPassesToTheNextFleet) {
    PlanQuestion q = question("RB2=4&LP2=1", {{3, 0, 30}, {4, 0, 15}}, 90);
    q.recheckBattles = 2000;
    const PlanAnswer plain = findPlan(q);
    std::vector<RequestOrder> orders;
    const PlanAnswer answer =
        findPlan(q, nullptr, nullptr, [&](RequestOrder order, BatchControl* control) {
            if (orders.empty())
                order.runs = 1;
            orders.push_back(order);
            return fightRequest(order, control);
        });
    ASSERT_TRUE(answer.reached);
    ASSERT_TRUE(answer.confirmed);
    ASSERT_GE(answer.rechecks.size(), 2u);
    ASSERT_EQ(orders.size(), answer.rechecks.size());
    EXPECT_EQ(answer.rechecks.front().fleet, plain.rechecks.front().fleet);
    EXPECT_FALSE(answer.rechecks.front().confirms);
    EXPECT_EQ(answer.rechecks.front().battles, 1);
    for (std::size_t i = 0; i < answer.rechecks.size(); ++i) {
        const PlanRecheck& recheck = answer.rechecks[i];
        EXPECT_EQ(recheck.seed, recheckSeed(kSeed, static_cast<int>(i))) << i;
        EXPECT_NE(recheck.seed, kSeed) << i;
        EXPECT_EQ(recheck.fleet, orders[i].setup.attackerCounts) << i;
        EXPECT_EQ(recheck.confirms, i + 1 == answer.rechecks.size()) << i;
        EXPECT_EQ(recheck.confirms, recheck.wins.low >= q.winPercent) << i;
        // Each fleet is the next by the objective: never cheaper than the one before.
        if (i > 0) {
            EXPECT_GE(fleetCost(recheck.fleet).total(),
                      fleetCost(answer.rechecks[i - 1].fleet).total())
                << i;
        }
        // Each re-check shown is the command line's.
        const FoughtRequest again = fought(q, recheck.fleet, recheck.battles, recheck.seed);
        EXPECT_EQ(recheck.wins.count, again.tally.attackerWins) << i;
    }
    // The answer is the fleet confirmed, with that re-check's figures and seed.
    EXPECT_EQ(answer.best.fleet, answer.rechecks.back().fleet);
    EXPECT_NE(answer.best.fleet, answer.rechecks.front().fleet);
    EXPECT_EQ(answer.recheckSeed, answer.rechecks.back().seed);
    const FoughtRequest again =
        fought(q, answer.best.fleet, answer.recheck.tally.runs, answer.recheckSeed);
    EXPECT_EQ(answer.recheck.tally.runs, q.recheckBattles);
    EXPECT_EQ(answer.recheck.statements, again.statements);
    EXPECT_GE(answer.recheck.statistics->attackerWins.low, q.winPercent);
    for (const FrontierPoint& point : answer.frontier) {
        if (point.winPercent == q.winPercent) {
            EXPECT_EQ(point.fleet.fleet, answer.best.fleet);
        }
    }
}

// Twenty battles that are all won leave a lower bound under 84 %: no re-check confirms 95 %. The
// answer says so and shows the search's best with its own re-check.
TEST(FindPlan, NoRecheckConfirmsTheChance) {
    PlanQuestion q = question("IKL2=6&MK2=1", {{3, 0, 40}, {5, 0, 8}});
    q.recheckBattles = 20;
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    EXPECT_FALSE(answer.confirmed);
    ASSERT_EQ(answer.rechecks.size(), static_cast<std::size_t>(kMostRechecks));
    for (const PlanRecheck& recheck : answer.rechecks)
        EXPECT_FALSE(recheck.confirms);
    EXPECT_EQ(answer.best.fleet, answer.rechecks.front().fleet);
    EXPECT_EQ(answer.recheckSeed, recheckSeed(kSeed));
    EXPECT_EQ(answer.recheck.setup.attackerCounts, answer.best.fleet);
    EXPECT_EQ(answer.recheck.tally.attackerWins, answer.rechecks.front().wins.count);
}

TEST(FindPlan, SameAnswerOnAnyThreads) {
    PlanQuestion q = question("SHT2=3&KORV2=1", {{1, 0, 10}, {3, 0, 12}, {5, 0, 6}}, 90);
    q.threads = 1;
    const PlanAnswer one = findPlan(q);
    q.threads = 7;
    const PlanAnswer many = findPlan(q);
    EXPECT_EQ(one.best.fleet, many.best.fleet);
    EXPECT_EQ(one.battles, many.battles);
    ASSERT_EQ(one.candidates.size(), many.candidates.size());
    for (std::size_t i = 0; i < one.candidates.size(); ++i) {
        EXPECT_EQ(one.candidates[i].fleet, many.candidates[i].fleet) << i;
        EXPECT_EQ(one.candidates[i].chance.count, many.candidates[i].chance.count) << i;
        EXPECT_EQ(one.candidates[i].lossMean, many.candidates[i].lossMean) << i;
    }
    ASSERT_EQ(one.frontier.size(), many.frontier.size());
    for (std::size_t i = 0; i < one.frontier.size(); ++i)
        EXPECT_EQ(one.frontier[i].fleet.fleet, many.frontier[i].fleet.fleet) << i;
    EXPECT_EQ(one.recheck.statements, many.recheck.statements);
    ASSERT_EQ(one.rechecks.size(), many.rechecks.size());
    for (std::size_t i = 0; i < one.rechecks.size(); ++i) {
        EXPECT_EQ(one.rechecks[i].fleet, many.rechecks[i].fleet) << i;
        EXPECT_EQ(one.rechecks[i].wins.count, many.rechecks[i].wins.count) << i;
    }
}

TEST(FindPlan, TheFrontierRisesWithTheChance) {
    const PlanQuestion q = question("IKL2=6&MK2=1", {{3, 0, 40}, {5, 0, 8}}, 85);
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    std::vector<double> chances;
    for (const FrontierPoint& point : answer.frontier)
        chances.push_back(point.winPercent);
    EXPECT_EQ(chances, (std::vector<double>{50, 80, 85, 90, 95, 99}));
    std::int64_t cost = 0;
    for (const FrontierPoint& point : answer.frontier) {
        ASSERT_TRUE(point.reached) << point.winPercent;
        EXPECT_GE(point.fleet.chance.low, point.winPercent);
        EXPECT_GE(point.fleet.cost.total(), cost) << point.winPercent;
        cost = point.fleet.cost.total();
        if (point.winPercent == q.winPercent) {
            EXPECT_EQ(point.fleet.fleet, answer.best.fleet);
            EXPECT_EQ(point.fleet.chance.count, answer.best.chance.count);
        }
    }
    // The cheap end and the safe end differ.
    EXPECT_LT(answer.frontier.front().fleet.cost.total(),
              answer.frontier.back().fleet.cost.total());
}

// ---- Questions at the edges ----------------------------------------------------------------

TEST(FindPlan, NoFleetCanBeatTheDefender) {
    const PlanQuestion q = question("BK2=1&LP2=30", {{3, 0, 6}, {5, 0, 2}});
    const PlanAnswer answer = findPlan(q);
    EXPECT_FALSE(answer.reached);
    // The fleet of the highest chance found: of fleets that never win, the largest.
    EXPECT_EQ(answer.best.fleet, counts({{3, 6}, {5, 2}}));
    EXPECT_EQ(answer.best.chance.count, 0);
    EXPECT_EQ(answer.recheck.tally.attackerWins, 0);
    for (const FrontierPoint& point : answer.frontier)
        EXPECT_FALSE(point.reached) << point.winPercent;
}

TEST(FindPlan, AnUnreachableChanceGivesTheLikeliestFleet) {
    // Ten fighters win about 94 battles in 100 against these, fewer win fewer.
    const PlanQuestion q = question("UFL2=1&RB2=4", {{3, 0, 10}}, 99);
    const PlanAnswer answer = findPlan(q);
    EXPECT_FALSE(answer.reached);
    for (const PlanCandidate& c : answer.candidates)
        EXPECT_LE(c.chance.low, answer.best.chance.low) << fleetQuery(c.fleet);
    EXPECT_GT(answer.best.chance.count, 0);
    EXPECT_EQ(answer.recheck.setup.attackerCounts, answer.best.fleet);
    // A lower chance is reached by some of the same fleets.
    EXPECT_TRUE(answer.frontier.front().reached);
}

TEST(FindPlan, AnEmptyDefenderFallsToTheCheapestUnit) {
    for (const PlanObjective objective : {kCost, kLoss}) {
        // A spy probe costs 1000, a fighter 4000; no units at all fight a draw.
        const PlanQuestion q = question("attack2=5", {{3, 0, 5}, {9, 0, 5}}, 95, objective);
        const PlanAnswer answer = findPlan(q);
        ASSERT_TRUE(answer.reached);
        EXPECT_EQ(answer.best.fleet, counts({{9, 1}}));
        EXPECT_EQ(answer.best.lossMean, 0);
        EXPECT_EQ(answer.recheck.tally.attackerWins, q.recheckBattles);
    }
}

TEST(FindPlan, EveryMaximumZero) {
    const PlanQuestion q = question("RB2=1", {{3, 0, 0}, {5, 0, 0}});
    const PlanAnswer answer = findPlan(q);
    EXPECT_FALSE(answer.reached);
    ASSERT_EQ(answer.candidates.size(), 1u);
    EXPECT_EQ(answer.best.fleet, ShipCounts{});
    EXPECT_EQ(answer.recheck.tally.runs, q.recheckBattles);
}

TEST(FindPlan, TheLeastFleetHolds) {
    const PlanQuestion q = question("RB2=1", {{3, 4, 30}, {5, 1, 6}});
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    EXPECT_EQ(answer.best.fleet, counts({{3, 4}, {5, 1}}));
    EXPECT_EQ(answer.candidates.size(), 1u);
}

// Spy probes never win, however many; a million of them may be sent. Once a fleet holds, a mix
// whose next fleet is dearer stops climbing instead of fighting ever larger fleets of probes.
TEST(FindPlan, MixesDearerThanTheBestStopClimbing) {
    const PlanQuestion q = question("RB2=4&LP2=1", {{3, 0, 40}, {9, 0, 1'000'000}});
    const PlanAnswer answer = findPlan(q);
    ASSERT_TRUE(answer.reached);
    EXPECT_EQ(answer.best.fleet[9], 0);
    for (const PlanCandidate& c : answer.candidates)
        EXPECT_LE(c.cost.total(), 2 * answer.best.cost.total()) << fleetQuery(c.fleet);
}

TEST(FindPlan, RefusesABadQuestion) {
    EXPECT_THROW(findPlan(question("RB2=1", {})), std::invalid_argument);
    EXPECT_THROW(findPlan(question("RB2=1", {{16, 0, 5}})), std::invalid_argument);
}

// ---- Progress and stop ---------------------------------------------------------------------

TEST(FindPlan, ProgressCountsTheSearch) {
    const PlanQuestion q = question("IKL2=6&MK2=1", {{3, 0, 40}, {5, 0, 8}});
    BatchControl control;
    PlanProgress progress;
    const PlanAnswer answer = findPlan(q, &control, &progress);
    EXPECT_EQ(progress.candidates.load(), static_cast<std::int64_t>(answer.candidates.size()));
    EXPECT_EQ(progress.battles.load(), answer.battles);
    // The control counts the re-check too.
    std::int64_t rechecked = 0;
    for (const PlanRecheck& recheck : answer.rechecks)
        rechecked += recheck.battles;
    EXPECT_EQ(control.battlesDone.load(), answer.battles + rechecked);
    const PlanProgress::Best best = progress.best();
    ASSERT_TRUE(best.found);
    EXPECT_GE(best.chance.low, q.winPercent);
    // The best shown is never worse than the answer, which may come from a later stage.
    EXPECT_GE(best.cost.total(), fleetCost(answer.rechecks.front().fleet).total());
}

TEST(FindPlan, StopsSoonAfterTheStop) {
    // Larger battles, so that the search runs for a while.
    PlanQuestion q = question("RB2=300&IKL2=100&UFL2=30&GRO2=8&LP2=3",
                              {{3, 0, 2000}, {4, 0, 800}, {5, 0, 300}, {6, 0, 100}});
    q.threads = 2;
    BatchControl control;
    PlanProgress progress;
    std::chrono::steady_clock::time_point stopped;
    std::thread stopper([&] {
        while (progress.battles.load() < 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        stopped = std::chrono::steady_clock::now();
        control.stop = true;
    });
    const PlanAnswer answer = findPlan(q, &control, &progress);
    const auto returned = std::chrono::steady_clock::now();
    stopper.join();
    EXPECT_TRUE(answer.stopped);
    EXPECT_TRUE(answer.candidates.empty());
    // A hang, not a measure of speed: the window's tests hold it to its 0.2 s.
    EXPECT_LT(returned - stopped, std::chrono::seconds(2));
}

}  // namespace
}  // namespace tavrel
