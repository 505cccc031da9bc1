#include "planner/trials.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "simbridge/page_query.h"
#include "tests/support/naming.h"

namespace tavrel {
namespace {

constexpr std::uint64_t kSeed = 4242;

PlanQuestion question(const std::string& defender, double winPercent = 95,
                      PlanObjective objective = PlanObjective::Cost) {
    PlanQuestion q;
    q.setup = setupFromAddress(defender);
    q.units = {{3, 0, 50}, {5, 0, 10}};
    q.winPercent = winPercent;
    q.objective = objective;
    q.seed = kSeed;
    q.threads = 3;
    return q;
}

ShipCounts fleet(std::int32_t fighters, std::int32_t corvettes) {
    ShipCounts f{};
    f[3] = fighters;
    f[5] = corvettes;
    return f;
}

TEST(LastMark, FourTimesWhereAllWinsWouldHold) {
    EXPECT_EQ(lastMark(50), 1024);
    EXPECT_EQ(lastMark(95), 1024);
    EXPECT_EQ(lastMark(99), 2048);  // 380 wins of 380 hold 99 %: mark 512
    EXPECT_EQ(lastMark(99.9), 16384);
    EXPECT_EQ(lastMark(99.99999), std::int64_t{1} << 20);
}

// ---- The verdict of a trial's marks -------------------------------------------------------

struct RulingCase {
    std::string name;
    std::vector<TrialMark> marks;
    double winPercent;
    PlanObjective objective;
    Verdict verdict;
    std::int64_t decidedAt;  // the battles of the mark that decided; 0 for none
};

void PrintTo(const RulingCase& c, std::ostream* os) {
    *os << c.name;
}

class Rule : public ::testing::TestWithParam<RulingCase> {};

TEST_P(Rule, TheFirstMarkThatDecides) {
    Trial trial;
    trial.marks = GetParam().marks;
    const Ruling ruling = rule(trial, GetParam().winPercent, GetParam().objective);
    EXPECT_EQ(ruling.verdict, GetParam().verdict);
    EXPECT_EQ(judge(trial, GetParam().winPercent, GetParam().objective), GetParam().verdict);
    EXPECT_EQ(ruling.mark ? ruling.mark->battles : 0, GetParam().decidedAt);
}

constexpr PlanObjective kCost = PlanObjective::Cost;
constexpr PlanObjective kLoss = PlanObjective::Loss;

// 95 % holds from 127 wins of 128 (low 95.7 %), not from 126 (94.5 %); 60 of 64 lie wholly
// below 99 % (high 97.5 %).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Marks, Rule,
    ::testing::Values(
        RulingCase{"noBattles", {}, 95, kCost, Verdict::Open, 0},
        RulingCase{"undecided", {{32, 31, 0}, {64, 62, 0}}, 95, kCost, Verdict::Open, 0},
        RulingCase{"holds", {{32, 32, 0}, {64, 64, 0}, {128, 127, 0}}, 95, kCost, Verdict::Holds, 128},
        RulingCase{"justShort", {{32, 32, 0}, {64, 64, 0}, {128, 126, 0}}, 95, kCost, Verdict::Open, 0},
        RulingCase{"whollyBelow", {{32, 31, 0}, {64, 60, 0}}, 99, kCost, Verdict::Short, 64},
        RulingCase{"laterMarksDoNotCount", {{32, 32, 0}, {64, 64, 0}, {128, 127, 0}, {256, 200, 0}},
                   95, kCost, Verdict::Holds, 128},
        RulingCase{"undecidedAtTheLastMark",
                   {{32, 31, 0}, {64, 62, 0}, {128, 123, 0}, {256, 248, 0}, {512, 490, 0},
                    {1024, 980, 0}}, 95.6, kCost, Verdict::Short, 1024},
        RulingCase{"lossWantsItsBattles", {{32, 32, 0}, {64, 64, 0}, {128, 128, 0}}, 95, kLoss,
                   Verdict::Open, 0},
        RulingCase{"lossWithItsBattles",
                   {{32, 32, 0}, {64, 64, 0}, {128, 128, 0}, {256, 250, 0}, {512, 500, 0},
                    {1024, 1000, 0}}, 95, kLoss, Verdict::Holds, 128},
        RulingCase{"shortNeedsNoLoss", {{32, 0, 0}}, 50, kLoss, Verdict::Short, 32}),
    fixtures::ByName());
// clang-format on

// ---- Orders of trials ----------------------------------------------------------------------

Trial made(std::int32_t fighters, std::int32_t corvettes, std::int64_t wins, double loss) {
    Trial t;
    t.fleet = fleet(fighters, corvettes);
    t.cost = fleetCost(t.fleet);
    for (std::int64_t n = kFirstMark; n <= kLossBattles; n *= 2)
        t.marks.push_back({n, wins * n / kLossBattles, loss * static_cast<double>(n)});
    return t;
}

TEST(Better, TheObjectiveThenTheCostThenTheCounts) {
    // I: 4000, KORV: 27000.
    const Trial cheap = made(6, 0, 1000, 900);  // 24000
    const Trial dear = made(0, 1, 1000, 100);   // 27000
    const Trial same = made(0, 1, 1024, 100);   // 27000, the same loss, other wins
    const Trial costly = made(7, 0, 900, 100);  // 28000
    EXPECT_TRUE(better(cheap, dear, kCost));
    EXPECT_FALSE(better(dear, cheap, kCost));
    EXPECT_TRUE(better(dear, cheap, kLoss));
    EXPECT_TRUE(better(dear, costly, kLoss));  // the same loss: the cost
    // Equal in every way but the counts: the smaller counts of the lowest type that differs.
    const Trial fighters = made(27, 0, 1000, 100);  // 108000
    const Trial corvettes = made(0, 4, 1000, 100);  // 108000
    EXPECT_TRUE(better(corvettes, fighters, kCost));
    EXPECT_FALSE(better(fighters, corvettes, kCost));
    EXPECT_FALSE(better(dear, same, kCost));
    EXPECT_FALSE(better(same, dear, kCost));
}

TEST(Likelier, TheLowerBoundThenTheShareThenTheDearer) {
    EXPECT_TRUE(likelier(made(1, 0, 1000, 0), made(9, 0, 900, 0)));
    // No wins at all: the dearer fleet shows what everything would not do.
    EXPECT_TRUE(likelier(made(9, 0, 0, 0), made(1, 0, 0, 0)));
    EXPECT_FALSE(likelier(made(1, 0, 0, 0), made(9, 0, 0, 0)));
}

// ---- The book of trials --------------------------------------------------------------------

TEST(TrialBook, MarksAreTheSumsOfTheSeedsFirstBattles) {
    const PlanQuestion q = question("UFL2=1&RB2=4");
    TrialBook book(q, nullptr, nullptr);
    // Ten fighters win about 94 battles in 100: 95 % stays undecided for a while.
    const Trial& trial = book.judgeOne(fleet(10, 0), 95);
    ASSERT_GE(trial.marks.size(), 3u);
    BattleSetup setup = q.setup;
    setup.attackerCounts = trial.fleet;
    for (const TrialMark& mark : trial.marks) {
        const BatchResult fought = runBatch(setup, RunRange{0, mark.battles}, 1, kSeed);
        EXPECT_EQ(mark.wins, fought.tally.attackerWins) << mark.battles;
        const double loss = (10.0 * static_cast<double>(mark.battles) -
                             static_cast<double>(fought.tally.attackerSurvivors[3])) *
                            4000;
        EXPECT_EQ(mark.loss, loss) << mark.battles;
    }
    EXPECT_EQ(trial.tally.runs, trial.battles());
    EXPECT_EQ(book.battles(), trial.battles());
    // Wins and losses both, or the marks would prove little.
    EXPECT_GT(trial.marks.back().wins, 0);
    EXPECT_LT(trial.marks.back().wins, trial.battles());
}

TEST(TrialBook, FightsAsFarAsTheVerdictNeeds) {
    const PlanQuestion q = question("LP2=1");
    PlanProgress progress;
    TrialBook book(q, nullptr, &progress);
    // A fighter never beats a laser; 50 fighters and 10 corvettes always do.
    const std::vector<ShipCounts> fleets{fleet(1, 0), fleet(50, 10)};
    const std::vector<const Trial*> judged = book.judgeAll(fleets, 95);
    ASSERT_EQ(judged.size(), 2u);
    EXPECT_EQ(judge(*judged[0], 95, kCost), Verdict::Short);
    EXPECT_EQ(judged[0]->battles(), 32);
    EXPECT_EQ(judge(*judged[1], 95, kCost), Verdict::Holds);
    EXPECT_EQ(judged[1]->battles(), 128);  // all 64 wins hold only 94.3 %
    // A fleet tried again goes on from its battles, and only where its verdict needs it.
    EXPECT_EQ(&book.judgeOne(fleet(50, 10), 95), judged[1]);
    EXPECT_EQ(judged[1]->battles(), 128);
    EXPECT_EQ(book.judgeOne(fleet(50, 10), 99).battles(), 512);
    EXPECT_EQ(book.trials().size(), 2u);
    EXPECT_EQ(book.battles(), 32 + 512);
    EXPECT_EQ(progress.candidates.load(), 2);
    EXPECT_EQ(progress.battles.load(), 32 + 512);
    // The progress shows the best fleet for the question's own chance.
    const PlanProgress::Best best = progress.best();
    EXPECT_TRUE(best.found);
    EXPECT_EQ(best.fleet, fleet(50, 10));
    EXPECT_EQ(best.chance.count, 128);
}

TEST(TrialBook, StopsAtTheControlsStop) {
    const PlanQuestion q = question("LP2=1");
    BatchControl control;
    control.stop = true;
    TrialBook book(q, &control, nullptr);
    EXPECT_THROW(book.judgeOne(fleet(50, 10), 95), PlanStopped);
    EXPECT_EQ(book.battles(), 0);
}

}  // namespace
}  // namespace tavrel
