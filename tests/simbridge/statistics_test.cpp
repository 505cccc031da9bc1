#include "simbridge/statistics.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "simbridge/batch.h"
#include "simbridge/page_query.h"

namespace tavrel {
namespace {

// ---------------------------------------------------------------------------------------------
// Wilson score interval

struct WilsonCase {
    std::int64_t hits, trials;
    double percent, low, high;
};

class WilsonTest : public ::testing::TestWithParam<WilsonCase> {};

TEST_P(WilsonTest, BoundsInPerCent) {
    const WilsonCase& c = GetParam();
    const Share s = wilsonShare(c.hits, c.trials);
    EXPECT_EQ(s.count, c.hits);
    EXPECT_DOUBLE_EQ(s.percent, c.percent);
    EXPECT_NEAR(s.low, c.low, 1e-9);
    EXPECT_NEAR(s.high, c.high, 1e-9);
}

// Bounds worked out by hand from (p + z²/2n ± z sqrt(p(1-p)/n + z²/4n²)) / (1 + z²/n).
// clang-format off
INSTANTIATE_TEST_SUITE_P(Shares, WilsonTest, ::testing::Values(
    WilsonCase{5,  10,  50,  23.6593090512564,   76.3406909487436},
    WilsonCase{0,  10,  0,   0,                  27.75327998628892},   // none: the low bound is 0
    WilsonCase{10, 10,  100, 72.24672001371107,  100},                 // all: the high bound is 100
    WilsonCase{1,  1,   100, 20.654931437723747, 100},                 // one battle
    WilsonCase{0,  1,   0,   0,                  79.34506856227625},
    WilsonCase{1,  4,   25,  4.558726080970055,  69.93581574175981},
    WilsonCase{81, 263, 100.0 * 81 / 263, 25.528851987827423, 36.62095769828}));
// clang-format on

struct BadShare {
    std::int64_t hits, trials;
};

class WilsonErrorTest : public ::testing::TestWithParam<BadShare> {};

TEST_P(WilsonErrorTest, Refused) {
    EXPECT_THROW(wilsonShare(GetParam().hits, GetParam().trials), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Errors, WilsonErrorTest,
                         ::testing::Values(BadShare{0, 0}, BadShare{-1, 10}, BadShare{11, 10},
                                           BadShare{1, -1}));

// ---------------------------------------------------------------------------------------------
// Percentiles

struct PercentileCase {
    const char* name;
    std::vector<double> sorted;
    double p, value;
};

class PercentileTest : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(PercentileTest, LinearBetweenNearestRanks) {
    const PercentileCase& c = GetParam();
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(percentile(c.sorted, c.p), c.value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, PercentileTest, ::testing::Values(
    PercentileCase{"median of an even count is the middle pair's mean", {1, 2, 3, 4},    0.5,  2.5},
    PercentileCase{"median of an odd count is the middle value",        {1, 2, 3, 4, 5}, 0.5,  3},
    PercentileCase{"fifth of five",                                     {1, 2, 3, 4, 5}, 0.05, 1.2},
    PercentileCase{"ninety-fifth of five",                              {1, 2, 3, 4, 5}, 0.95, 4.8},
    PercentileCase{"ninety-fifth of two",                               {0, 10},         0.95, 9.5},
    PercentileCase{"one value is every percentile",                     {7},             0.05, 7},
    PercentileCase{"one value, top",                                    {7},             1,    7},
    PercentileCase{"ends are the extremes",                             {-3, 0, 8},      0,    -3},
    PercentileCase{"top end",                                           {-3, 0, 8},      1,    8}));
// clang-format on

TEST(PercentileErrors, NoValues) {
    EXPECT_THROW(percentile(std::vector<double>{}, 0.5), std::invalid_argument);
}

TEST(SampleErrors, NoBattles) {
    EXPECT_THROW(BattleSample(setupFromAddress("sim=1&SH=1"), 0), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Summaries of hand-made samples

// 10 of type 13 (costs 5000000 and 4000000) attack 4 of type 3 (3000 and 1000) and 3 of type 16
// (no cost). Each battle: rounds, outcome, survivors of the three.
struct HandBattle {
    std::int32_t rounds, outcome, kls, i2, rb2;
};

BattleSample sampleOf(const std::vector<HandBattle>& battles) {
    BattleSample sample(setupFromAddress("sim=1&KLS=10&I2=4&RB2=3"),
                        static_cast<std::int64_t>(battles.size()));
    for (std::size_t i = 0; i < battles.size(); ++i) {
        ShipCounts attackerLeft{}, defenderLeft{};
        attackerLeft[13] = battles[i].kls;
        defenderLeft[3] = battles[i].i2;
        defenderLeft[16] = battles[i].rb2;
        sample.record(static_cast<std::int64_t>(i), battles[i].rounds, battles[i].outcome,
                      attackerLeft, defenderLeft);
    }
    return sample;
}

// Attacker losses in both resources: 0, 45000000, 90000000, 18000000.
const std::vector<HandBattle> kFourBattles{
    {2, 1, 10, 0, 0},
    {10, 0, 5, 2, 3},
    {4, -1, 0, 4, 1},
    {10, 0, 8, 1, 3},
};

TEST(Summarize, OutcomesAndRounds) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 77);
    EXPECT_EQ(st.battles, 4);
    EXPECT_EQ(st.seed, 77u);
    EXPECT_EQ(st.attackerWins.count, 1);
    EXPECT_EQ(st.defenderWins.count, 1);
    EXPECT_EQ(st.draws.count, 2);
    EXPECT_NEAR(st.attackerWins.low, 4.558726080970055, 1e-9);
    EXPECT_NEAR(st.draws.high, 84.99610108478505, 1e-9);
    EXPECT_DOUBLE_EQ(st.roundsMean, 6.5);
    EXPECT_EQ(st.roundCounts, (std::array<std::int64_t, kMaxRounds>{0, 1, 0, 1, 0, 0, 0, 0, 0, 2}));
}

TEST(Summarize, LossSpreadsComeFromTheBattles) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    const Spread& both = st.losses[0].both;
    EXPECT_DOUBLE_EQ(both.mean, 38250000);
    EXPECT_NEAR(both.sd, 39143965.05209967, 1e-6);
    EXPECT_DOUBLE_EQ(both.p5, 2700000);    // 0.15 of the way from 0 to 18000000
    EXPECT_DOUBLE_EQ(both.p50, 31500000);  // between 18000000 and 45000000
    EXPECT_DOUBLE_EQ(both.p95, 83250000);  // 0.85 of the way from 45000000 to 90000000
    EXPECT_DOUBLE_EQ(both.min, 0);
    EXPECT_DOUBLE_EQ(both.max, 90000000);
    // The two resources apart: five ninths and four ninths of the whole.
    EXPECT_DOUBLE_EQ(st.losses[0].first.max, 50000000);
    EXPECT_DOUBLE_EQ(st.losses[0].second.max, 40000000);
    // The defender lost 12000 + 4000, 6000 + 2000, nothing, 9000 + 3000.
    EXPECT_DOUBLE_EQ(st.losses[1].first.mean, 27000.0 / 4);
    EXPECT_DOUBLE_EQ(st.losses[1].second.min, 0);
    EXPECT_DOUBLE_EQ(st.losses[1].both.max, 16000);
    EXPECT_DOUBLE_EQ(st.losses[1].both.p50, 10000);
}

TEST(Summarize, DebrisAndCollectors) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    // Debris of both resources: 4800, 13502400, 27000000, 5403600.
    EXPECT_DOUBLE_EQ(st.debrisBoth.mean, (4800.0 + 13502400 + 27000000 + 5403600) / 4);
    EXPECT_DOUBLE_EQ(st.debrisBoth.max, 27000000);
    EXPECT_DOUBLE_EQ(st.debrisFirst.min, 3600);  // 30 % of the defender's 12000
    // 1, 676 (675.12 rounded up), 1350 (exactly 1350 loads), 271 (270.18).
    EXPECT_DOUBLE_EQ(st.collectors.mean, (1.0 + 676 + 1350 + 271) / 4);
    EXPECT_DOUBLE_EQ(st.collectors.max, 1350);
    EXPECT_EQ(st.collectors95, 1350);  // ceil(0.95 x 4) = rank 4
}

TEST(Summarize, CollectorsForNinetyFivePerCentSkipTheWorstBattle) {
    // 20 battles, battle k losing 17 k of type 1 (4000 a unit in both resources): debris
    // 20400 k, so k + 1 collectors from k = 1 on, none for k = 0.
    const BattleSetup setup = setupFromAddress("sim=1&SH=400");
    BattleSample sample(setup, 20);
    for (int k = 0; k < 20; ++k) {
        ShipCounts attackerLeft{}, defenderLeft{};
        attackerLeft[1] = 400 - 17 * k;
        sample.record(k, 1, 1, attackerLeft, defenderLeft);
    }
    const BattleStatistics st = summarize(sample, 0);
    EXPECT_DOUBLE_EQ(st.collectors.max, 20);
    EXPECT_EQ(st.collectors95, 19);  // rank 19 of 20
    EXPECT_DOUBLE_EQ(st.collectors.mean, 209.0 / 20);
}

TEST(Summarize, NegativeLossesNeedNoCollectors) {
    BattleSample sample(setupFromAddress("sim=1&SH=-5&I2=1"), 1);
    ShipCounts attackerLeft{}, defenderLeft{};
    defenderLeft[3] = 1;
    sample.record(0, 1, -1, attackerLeft, defenderLeft);
    const BattleStatistics st = summarize(sample, 0);
    EXPECT_DOUBLE_EQ(st.losses[0].both.mean, -20000);
    EXPECT_EQ(st.collectors95, 0);
    EXPECT_DOUBLE_EQ(st.collectors.max, 0);
}

TEST(Summarize, SurvivorsOfTheTypesPresent) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    ASSERT_EQ(st.survivors.size(), 3u);
    EXPECT_EQ(st.survivors[0].column.side, 1);
    EXPECT_EQ(st.survivors[0].column.type, 13);
    EXPECT_DOUBLE_EQ(st.survivors[0].mean, 5.75);
    EXPECT_NEAR(st.survivors[0].sd, 4.349329450233296, 1e-12);
    EXPECT_EQ(st.survivors[0].min, 0);
    EXPECT_EQ(st.survivors[0].max, 10);
    EXPECT_EQ(st.survivors[1].column.side, 2);
    EXPECT_EQ(st.survivors[1].column.type, 3);
    EXPECT_DOUBLE_EQ(st.survivors[1].mean, 7.0 / 4);
    EXPECT_EQ(st.survivors[2].column.type, 16);
    EXPECT_EQ(st.survivors[2].min, 0);
    EXPECT_EQ(st.survivors[2].max, 3);
}

TEST(Summarize, AttackerLossHistogramCoversEveryBattle) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    const Histogram& h = st.attackerLosses;
    EXPECT_EQ(h.from, 0);
    EXPECT_EQ(h.width, 4500001);  // 90000001 values over 20 bins, rounded up
    ASSERT_EQ(h.counts.size(), 20u);
    std::vector<std::int64_t> expected(20, 0);
    expected[0] = 1;   // 0
    expected[3] = 1;   // 18000000
    expected[9] = 1;   // 45000000
    expected[19] = 1;  // 90000000, the most, in the last bin
    EXPECT_EQ(h.counts, expected);
}

TEST(Summarize, OneBattleShowsThatBattle) {
    const BattleStatistics st = summarize(sampleOf({kFourBattles[1]}), 5);
    EXPECT_EQ(st.battles, 1);
    EXPECT_DOUBLE_EQ(st.draws.percent, 100);
    EXPECT_NEAR(st.draws.low, 20.654931437723747, 1e-9);
    EXPECT_DOUBLE_EQ(st.draws.high, 100);
    EXPECT_DOUBLE_EQ(st.roundsMean, 10);
    const Spread& both = st.losses[0].both;
    for (const double v : {both.mean, both.p5, both.p50, both.p95, both.min, both.max})
        EXPECT_DOUBLE_EQ(v, 45000000);
    EXPECT_DOUBLE_EQ(both.sd, 0);
    EXPECT_EQ(st.attackerLosses.from, 45000000);
    EXPECT_EQ(st.attackerLosses.counts, std::vector<std::int64_t>{1});
    EXPECT_DOUBLE_EQ(st.survivors[0].sd, 0);
}

TEST(Summarize, AllDraws) {
    const BattleStatistics st =
        summarize(sampleOf({{10, 0, 10, 4, 3}, {10, 0, 10, 4, 3}, {10, 0, 10, 4, 3}}), 0);
    EXPECT_DOUBLE_EQ(st.draws.percent, 100);
    EXPECT_NEAR(st.draws.low, 43.85029682449546, 1e-9);
    EXPECT_DOUBLE_EQ(st.draws.high, 100);
    EXPECT_DOUBLE_EQ(st.attackerWins.low, 0);
    EXPECT_NEAR(st.attackerWins.high, 56.14970317550454, 1e-9);
    EXPECT_EQ(st.roundCounts[kMaxRounds - 1], 3);
    // Nothing lost: no debris, no collector.
    EXPECT_DOUBLE_EQ(st.debrisBoth.max, 0);
    EXPECT_EQ(st.collectors95, 0);
    EXPECT_EQ(st.attackerLosses.counts, std::vector<std::int64_t>{3});
}

// ---------------------------------------------------------------------------------------------
// The battles named for a second look

// Battles given by the attacker's survivors of type 13 (each lost one costs 9000000) and the
// defender's of type 3 (each lost one costs 4000); the named battles by number, from 1.
struct NamingCase {
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> kept;  // {kls, i2} per battle
    NamedBattles expected;
};

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

TEST_P(NamingTest, BestWorstAndMedian) {
    std::vector<HandBattle> battles;
    for (const auto& [kls, i2] : GetParam().kept)
        battles.push_back({3, 0, kls, i2, 3});
    const NamedBattles named = summarize(sampleOf(battles), 1).named;
    EXPECT_EQ(named.best, GetParam().expected.best);
    EXPECT_EQ(named.worst, GetParam().expected.worst);
    EXPECT_EQ(named.median, GetParam().expected.median);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Samples, NamingTest, ::testing::Values(
    //         name                          {kls, i2} per battle                        best worst median
    NamingCase{"OneBattle",                  {{5, 2}},                                     {1, 1, 1}},
    // Losses 0, 45, 90, 18 (millions): the median 31.5 is as near to 45 as to 18.
    NamingCase{"MedianTieTakesLowestNumber", {{10, 4}, {5, 4}, {0, 4}, {8, 4}},            {1, 3, 2}},
    NamingCase{"BestTieTakesMostDefenderLoss", {{10, 4}, {10, 1}, {10, 2}},                {2, 1, 1}},
    // The defender's loss only breaks ties: battle 1 takes most of it but costs the attacker.
    NamingCase{"DefenderLossOnlyBreaksTies", {{5, 0}, {10, 3}, {10, 3}},                   {2, 1, 2}},
    NamingCase{"WorstTieTakesLowestNumber",  {{0, 4}, {3, 4}, {0, 4}},                     {2, 1, 1}},
    NamingCase{"OddCountMedianIsTheMiddle",  {{1, 4}, {9, 4}, {5, 4}, {3, 4}, {7, 4}},     {2, 1, 3}},
    // Losses 72, 0, 9, 90: the median is 40.5, not the lower middle 9; 72 and 9 are as near.
    NamingCase{"EvenCountMedianIsTheMidpoint", {{2, 4}, {10, 4}, {9, 4}, {0, 4}},          {2, 4, 1}},
    NamingCase{"AllEqualNameTheFirst",       {{4, 2}, {4, 2}, {4, 2}},                     {1, 1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Samples of real batches

TEST(BatchSample, AgreesWithTheTallyAndDoesNotDependOnThreads) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4");
    BattleSample one(setup, 301);
    const BatchResult tally = runBatch(setup, 301, 1, 42, &one);
    const BattleStatistics a = summarize(one, 42);
    EXPECT_EQ(a.attackerWins.count, tally.tally.attackerWins);
    EXPECT_EQ(a.defenderWins.count, tally.tally.defenderWins);
    EXPECT_EQ(a.draws.count, tally.tally.draws);
    EXPECT_DOUBLE_EQ(a.roundsMean, static_cast<double>(tally.tally.rounds) / 301);
    ASSERT_EQ(a.survivors.size(), 4u);
    EXPECT_NEAR(a.survivors[0].mean * 301, static_cast<double>(tally.tally.attackerSurvivors[1]),
                1e-6);
    // A real spread, or equal summaries would prove little.
    EXPECT_GT(a.losses[0].both.sd, 0);

    for (const unsigned threads : {3u, 8u}) {
        BattleSample many(setup, 301);
        runBatch(setup, 301, threads, 42, &many);
        const BattleStatistics b = summarize(many, 42);
        EXPECT_EQ(b.losses[0].both.mean, a.losses[0].both.mean) << threads;
        EXPECT_EQ(b.losses[1].second.sd, a.losses[1].second.sd) << threads;
        EXPECT_EQ(b.losses[0].both.p95, a.losses[0].both.p95) << threads;
        EXPECT_EQ(b.attackerLosses.counts, a.attackerLosses.counts) << threads;
        EXPECT_EQ(b.collectors95, a.collectors95) << threads;
        EXPECT_EQ(b.survivors[3].sd, a.survivors[3].sd) << threads;
    }
}

TEST(BatchSample, StopFlagEndsTheBatchEarly) {
    const BattleSetup setup = setupFromAddress("sim=1&I=25&SH=4&I2=25&SH2=4");
    BatchControl control;
    control.stop = true;
    const BatchResult r = runBatch(setup, 1000, 4, 1, nullptr, &control);
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.tally.runs, 1000);
    EXPECT_EQ(control.battlesDone.load(), r.tally.runs);
}

}  // namespace
}  // namespace tavrel
