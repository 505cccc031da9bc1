#include "simbridge/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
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
    // All three are in per cent, from 0 to 100, not fractions.
    double percent, low, high;
};

class WilsonTest : public ::testing::TestWithParam<WilsonCase> {};

TEST_P(WilsonTest, BoundsInPerCent) {
    const WilsonCase& c = GetParam();
    // When every trial is a hit the formula shrinks to low = n / (n + z²). With z² about 3.8415,
    // 10 of 10 gives 10 / 13.8415 = 72.25 %, and 1 of 1 gives 1 / 4.8415 = 20.65 %.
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

// A share needs at least one trial and 0 <= hits <= trials. The rows break this with no trials,
// hits below zero, more hits than trials, and a negative number of trials.
INSTANTIATE_TEST_SUITE_P(Errors, WilsonErrorTest,
                         ::testing::Values(BadShare{0, 0}, BadShare{-1, 10}, BadShare{11, 10},
                                           BadShare{1, -1}));

// ---------------------------------------------------------------------------------------------
// Percentiles

struct PercentileCase {
    // Shown by SCOPED_TRACE when a case fails. It is not part of the test's name, so it may hold
    // spaces and apostrophes.
    const char* name;
    // Each case lists its values in ascending order, and they go to percentile just as they stand.
    std::vector<double> sorted;
    double p, value;
};

class PercentileTest : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(PercentileTest, LinearBetweenNearestRanks) {
    const PercentileCase& c = GetParam();
    SCOPED_TRACE(c.name);
    // The expected values lie at position p × (n - 1) of the sorted list, counted from 0. For p =
    // 0.05 of five values that is 0.2, a fifth of the way from 1 to 2, so 1.2. For p = 1 it is the
    // last value itself, with no neighbour above to mix in.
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
    // A sample of no battles is refused when it is made, before anything could be recorded or
    // summarized.
    EXPECT_THROW(BattleSample(setupFromAddress("sim=1&SH=1"), 0), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------
// Spreads of whole values

constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// Every figure of a spread lies between its least and its most value.
void expectWithinBounds(const Spread& s, const char* name) {
    SCOPED_TRACE(name);
    EXPECT_LE(s.min, s.mean);
    EXPECT_LE(s.mean, s.max);
    EXPECT_LE(s.min, s.p5);
    EXPECT_LE(s.p5, s.p50);
    EXPECT_LE(s.p50, s.p95);
    EXPECT_LE(s.p95, s.max);
    EXPECT_GE(s.sd, 0);
}

struct SpreadCase {
    const char* name;
    std::vector<std::int64_t> values;
    std::int64_t divisor;
    Spread expected;  // mean, sd, p5, p50, p95, min, max
};

class SpreadTest : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadTest, FromTheValues) {
    const SpreadCase& c = GetParam();
    std::vector<std::int64_t> values = c.values;
    const Spread s = spreadOf(values, c.divisor);
    EXPECT_DOUBLE_EQ(s.mean, c.expected.mean);
    EXPECT_NEAR(s.sd, c.expected.sd, 1e-15 * c.expected.sd);
    EXPECT_DOUBLE_EQ(s.p5, c.expected.p5);
    EXPECT_DOUBLE_EQ(s.p50, c.expected.p50);
    EXPECT_DOUBLE_EQ(s.p95, c.expected.p95);
    EXPECT_EQ(s.min, c.expected.min);
    EXPECT_EQ(s.max, c.expected.max);
    if (c.expected.sd == 0) {
        EXPECT_EQ(s.sd, 0);
        EXPECT_EQ(s.mean, s.min);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, SpreadTest, ::testing::Values(
    SpreadCase{"OneValue",      {7},          1,  {7, 0, 7, 7, 7, 7, 7}},
    // Percentiles at ranks 0.15, 1.5 and 2.85 of 1, 2, 3, 4; sd = sqrt(5 / 3).
    SpreadCase{"FourInARow",    {4, 1, 3, 2}, 1,  {2.5, 1.2909944487358056, 1.15, 2.5, 3.85, 1, 4}},
    SpreadCase{"OneInFour",     {0, 0, 1, 0}, 1,  {0.25, 0.5, 0, 0, 0.85, 0, 1}},
    SpreadCase{"OppositeSigns", {-5, 5},      1,  {0, 7.0710678118654755, -4.5, 0, 4.5, -5, 5}},
    SpreadCase{"Tenths",        {3, 4},       10, {0.35, 0.07071067811865475, 0.305, 0.35, 0.395,
                                                   0.3, 0.4}},
    // The debris of the largest battle, alike in every battle.
    SpreadCase{"EqualDebrisOfTheLargestBattle",
               {116138063113407000, 116138063113407000, 116138063113407000}, 10,
               {11613806311340700, 0, 11613806311340700, 11613806311340700, 11613806311340700,
                11613806311340700, 11613806311340700}},
    SpreadCase{"EqualAtTheTop", {kMost, kMost, kMost}, 1,
               {9223372036854775807.0, 0, 9223372036854775807.0, 9223372036854775807.0,
                9223372036854775807.0, 9223372036854775807.0, 9223372036854775807.0}},
    SpreadCase{"EqualAtTheBottom", {kLeast, kLeast}, 1,
               {-9223372036854775808.0, 0, -9223372036854775808.0, -9223372036854775808.0,
                -9223372036854775808.0, -9223372036854775808.0, -9223372036854775808.0}},
    // Mean -1/2, spread (2^64 less 1) over sqrt(2), percentiles 5 % and 95 % of the way across.
    SpreadCase{"BothEnds", {kLeast, kMost}, 1,
               {-0.5, 1.3043817825332783e19, -8.301034833169298e18, -0.5, 8.301034833169298e18,
                -9223372036854775808.0, 9223372036854775807.0}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(SpreadErrors, NoValuesOrNoDivisor) {
    std::vector<std::int64_t> none, one{1};
    EXPECT_THROW(spreadOf(none), std::invalid_argument);
    EXPECT_THROW(spreadOf(one, 0), std::invalid_argument);
}

// Samples of extreme values: base + a random offset up to span, or base alone.
struct ExtremeCase {
    const char* name;
    std::int64_t base;
    std::uint64_t span;  // 0: every value is base
};

class ExtremeSpreadTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeSpreadTest, StaysWithinItsBoundsAndIsExact) {
    const ExtremeCase& c = GetParam();
    constexpr std::int64_t kCount = 20000;
    std::mt19937_64 random(20240601);
    std::vector<std::int64_t> values(kCount);
    for (std::int64_t& v : values) {
        const std::uint64_t offset = c.span == 0 ? 0
                                     : c.span == std::numeric_limits<std::uint64_t>::max()
                                         ? random()
                                         : random() % (c.span + 1);
        v = static_cast<std::int64_t>(static_cast<std::uint64_t>(c.base) + offset);
    }
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    const std::int64_t low = *least, high = *most;
    std::vector<std::int64_t> reordered = values;
    const Spread s = spreadOf(reordered);

    expectWithinBounds(s, c.name);
    EXPECT_EQ(s.min, static_cast<double>(low));
    EXPECT_EQ(s.max, static_cast<double>(high));
    if (c.span == 0) {
        EXPECT_EQ(s.sd, 0);
        EXPECT_EQ(s.mean, s.min);
        EXPECT_EQ(s.p50, s.min);
        return;
    }
    // No sample spreads further than half its range (times the sample correction).
    const long double range = static_cast<long double>(static_cast<std::uint64_t>(high) -
                                                       static_cast<std::uint64_t>(low));
    EXPECT_LE(s.sd, range / 2 * std::sqrt(kCount / (kCount - 1.0L)) * (1 + 1e-12L));
    EXPECT_GT(s.sd, 0);
    // Offsets within 2^49: sums of offsets and their squares are exact in 128 bits.
    if (c.span <= (std::uint64_t{1} << 49)) {
        __extension__ typedef __int128 Int128;
        Int128 sum = 0, squares = 0;
        for (const std::int64_t v : values) {
            const Int128 d = Int128{v} - c.base;
            sum += d;
            squares += d * d;
        }
        const long double variance =
            static_cast<long double>(kCount * squares - sum * sum) / (kCount * (kCount - 1.0L));
        EXPECT_NEAR(s.sd, std::sqrt(variance), 1e-12 * std::sqrt(variance));
        EXPECT_DOUBLE_EQ(s.mean, static_cast<double>(static_cast<long double>(c.base) +
                                                     static_cast<long double>(sum) / kCount));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Samples, ExtremeSpreadTest, ::testing::Values(
    ExtremeCase{"NearTheTop",             kMost - (1 << 20),      1 << 20},
    ExtremeCase{"NearTheBottom",          kLeast,                 1 << 20},
    ExtremeCase{"HugeWithASmallSpread",   std::int64_t{1} << 62,  1000},
    // Losses of battles of up to 50 000 000 of the costliest units (9 000 000 each).
    ExtremeCase{"LossesOfTheLargestBattles", 0,                   450000000000000},
    ExtremeCase{"TheWholeRange",          kLeast,                 std::numeric_limits<std::uint64_t>::max()},
    ExtremeCase{"EqualNearTheTop",        kMost - 12345,          0},
    ExtremeCase{"EqualAtTheBottom",       kLeast,                 0},
    ExtremeCase{"EqualLossOfTheLargestBattle", 449999982027000,   0}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// ---------------------------------------------------------------------------------------------
// Histograms on the step of the losses

struct HistogramCase {
    const char* name;
    std::vector<std::int64_t> values;
    std::int64_t step;
    Histogram expected;  // from, width, step, counts, values
};

// Value after value from first, apart apart, count of them.
std::vector<std::int64_t> series(std::int64_t first, std::int64_t apart, int count) {
    std::vector<std::int64_t> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        values[static_cast<std::size_t>(i)] = first + i * apart;
    return values;
}

class HistogramTest : public ::testing::TestWithParam<HistogramCase> {};

TEST_P(HistogramTest, BinsAreWholeSteps) {
    const HistogramCase& c = GetParam();
    const Histogram h = histogramOf(c.values, c.step);
    EXPECT_EQ(h.from, c.expected.from);
    EXPECT_EQ(h.width, c.expected.width);
    EXPECT_EQ(h.step, c.expected.step);
    EXPECT_EQ(h.counts, c.expected.counts);
    EXPECT_EQ(h.values, c.expected.values);

    // Every edge and every value lies on the step, every value in the bin that spans it.
    ASSERT_GT(h.step, 0);
    EXPECT_EQ(h.from % h.step, 0);
    EXPECT_EQ(h.width % h.step, 0);
    EXPECT_LE(h.counts.size(), static_cast<std::size_t>(kLossBins));
    // Gaps in unsigned arithmetic, which holds those of values far apart.
    const auto gap = [](std::int64_t low, std::int64_t high) {
        return static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    };
    std::vector<std::vector<std::int64_t>> held(h.counts.size());
    for (const std::int64_t v : c.values) {
        EXPECT_EQ(v % h.step, 0) << v;
        std::size_t bin = 0;
        if (h.values.empty()) {
            bin = static_cast<std::size_t>(gap(h.from, v) / static_cast<std::uint64_t>(h.width));
        } else {
            ASSERT_EQ(h.values.size(), h.counts.size());
            EXPECT_EQ(h.width, h.step);
            bin = static_cast<std::size_t>(std::find(h.values.begin(), h.values.end(), v) -
                                           h.values.begin());
        }
        ASSERT_LT(bin, h.counts.size()) << v;
        if (std::find(held[bin].begin(), held[bin].end(), v) == held[bin].end())
            held[bin].push_back(v);
    }
    std::int64_t total = 0;
    for (std::size_t bin = 0; bin < h.counts.size(); ++bin) {
        total += h.counts[bin];
        EXPECT_EQ(h.counts[bin] == 0, held[bin].empty()) << bin;
    }
    EXPECT_EQ(total, static_cast<std::int64_t>(c.values.size()));
    // No more than kLossBins different values: one a bin.
    std::vector<std::int64_t> different = c.values;
    std::sort(different.begin(), different.end());
    different.erase(std::unique(different.begin(), different.end()), different.end());
    if (different.size() <= static_cast<std::size_t>(kLossBins)) {
        for (const auto& values : held)
            EXPECT_LE(values.size(), 1u);
    }
}

constexpr std::int64_t kColossus = 9000000;  // one unit of type 13 in both resources

// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, HistogramTest, ::testing::Values(
    HistogramCase{"OneValue", {52000000000, 52000000000, 52000000000}, 4000,
                  {52000000000, 4000, 4000, {3}, {52000000000}}},
    HistogramCase{"NothingLost", {0, 0}, kColossus, {0, kColossus, kColossus, {2}, {0}}},
    HistogramCase{"TwoValuesAStepApart", {kColossus, 2 * kColossus, kColossus}, kColossus,
                  {kColossus, kColossus, kColossus, {2, 1}, {kColossus, 2 * kColossus}}},
    // A few losses far apart, and two of them a step apart: still a bin each.
    HistogramCase{"FewValuesFarApart", {1000 * kColossus, 0, kColossus, 0}, kColossus,
                  {0, kColossus, kColossus, {2, 1, 1}, {0, kColossus, 1000 * kColossus}}},
    HistogramCase{"TwentyValues", series(0, 4000, 20), 4000,
                  {0, 4000, 4000, std::vector<std::int64_t>(20, 1), series(0, 4000, 20)}},
    // Twenty-one: two steps a bin, the last one reaching a step past the most.
    HistogramCase{"TwentyOneValues", series(-40000, 4000, 21), 4000,
                  {-40000, 8000, 4000, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}, {}}},
    // 23 steps do not part into 20 bins: 12 bins of two, the last one reaching past the most.
    HistogramCase{"StepsThatDoNotFillTheBins", series(3000, 3000, 23), 3000,
                  {3000, 6000, 3000, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1}, {}}},
    // 21 values 60 steps apart over 1201 steps: bins of 61, the first holding two.
    HistogramCase{"ManyValuesSpread", series(0, 60 * kColossus, 21), kColossus,
                  {0, 61 * kColossus, kColossus,
                   {2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}}},
    HistogramCase{"BelowZero", {-8000, 4000, -4000, -8000}, 4000,
                  {-8000, 4000, 4000, {2, 1, 1}, {-8000, -4000, 4000}}},
    // Values off the step given (no recorded battle has them) narrow it to one they lie on.
    HistogramCase{"FewValuesOffTheStep", {1000, 5000, 9000}, 4000,
                  {1000, 1000, 1000, {1, 1, 1}, {1000, 5000, 9000}}},
    HistogramCase{"ManyValuesOffTheStep", series(0, 1000, 22), 4000,
                  {0, 2000, 1000, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, {}}},
    HistogramCase{"FarApart", {-(std::int64_t{1} << 62), std::int64_t{1} << 62},
                  std::int64_t{1} << 61,
                  {-(std::int64_t{1} << 62), std::int64_t{1} << 61, std::int64_t{1} << 61, {1, 1},
                   {-(std::int64_t{1} << 62), std::int64_t{1} << 62}}}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

TEST(HistogramErrors, NoValuesOrNoStep) {
    EXPECT_THROW(histogramOf(std::vector<std::int64_t>{}, 1), std::invalid_argument);
    EXPECT_THROW(histogramOf(std::vector<std::int64_t>{1}, 0), std::invalid_argument);
}

struct LossStepCase {
    const char* address;
    int side;
    std::int64_t step;
};

class LossStepTest : public ::testing::TestWithParam<LossStepCase> {};

TEST_P(LossStepTest, CommonDivisorOfTheUnitCostsPresent) {
    const LossStepCase& c = GetParam();
    EXPECT_EQ(BattleSample(setupFromAddress(c.address), 1).lossStep(c.side), c.step) << c.address;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Setups, LossStepTest, ::testing::Values(
    LossStepCase{"sim=1&KLS=10",             1, 9000000},
    LossStepCase{"sim=1&KLS=10&KORV=5",      1, 9000},     // 9000000 and 27000
    LossStepCase{"sim=1&SH=3&I=2",           1, 4000},     // both cost 4000
    LossStepCase{"sim=1&KORV=1&FR=2",        1, 3000},     // 27000 and 60000
    LossStepCase{"sim=1&SH2=4",              1, 1},        // the attacker has nothing to lose
    LossStepCase{"sim=1&SH=1&RB2=5&I2=1",    2, 4000},     // defences cost nothing
    LossStepCase{"sim=1&SH=1&RB2=5",         2, 1}));
// clang-format on

// ---------------------------------------------------------------------------------------------
// Summaries of hand-made samples

// 10 of type 13 (costs 5000000 and 4000000) attack 4 of type 3 (3000 and 1000) and 3 of type 16
// (no cost). Each battle: rounds, outcome, survivors of the three.
struct HandBattle {
    // An outcome of 1 is a win for the attacker, -1 a win for the defender and 0 a draw. The last
    // three are survivors, not losses: 10 in kls means that the attacker lost nothing.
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
    // One win in four battles, so the same bound as WilsonCase{1, 4}.
    EXPECT_NEAR(st.attackerWins.low, 4.558726080970055, 1e-9);
    EXPECT_NEAR(st.draws.high, 84.99610108478505, 1e-9);
    // (2 + 10 + 4 + 10) / 4.
    EXPECT_DOUBLE_EQ(st.roundsMean, 6.5);
    // A battle of r rounds is counted at index r - 1: the one of 2 rounds at index 1, the one of 4
    // at index 3, and the two of 10 in the last place.
    EXPECT_EQ(st.roundCounts, (std::array<std::int64_t, kMaxRounds>{0, 1, 0, 1, 0, 0, 0, 0, 0, 2}));
}

// Sorted, the attacker's losses are 0, 18, 45 and 90 million. With four values a percentile lies
// at position 3 p: 0.15 for p5, 1.5 for p50 and 2.85 for p95. The mean is 153 million / 4.
TEST(Summarize, LossSpreadsComeFromTheBattles) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    const Spread& both = st.losses[0].both;
    EXPECT_DOUBLE_EQ(both.mean, 38250000);
    // The squared deviations are divided by n - 1, not n: in millions they add up to 4596.75, a
    // third of that is 1532.25, and its root is 39.144.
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
    // This is the third battle, where all four of type 3 survived. The two lost of type 16 cost
    // nothing, so they leave the loss at zero.
    EXPECT_DOUBLE_EQ(st.losses[1].second.min, 0);
    EXPECT_DOUBLE_EQ(st.losses[1].both.max, 16000);
    // Sorted, the defender's losses are 0, 8000, 12000 and 16000; the median is the mean of the
    // middle two.
    EXPECT_DOUBLE_EQ(st.losses[1].both.p50, 10000);
}

// Debris is 30 % of what both sides lost. In the second battle that is 13500000 from the attacker
// and 2400 from the defender, 13502400 together. A collector takes 20000, so 675.12 loads need 676
// of them.
TEST(Summarize, DebrisAndCollectors) {
    const BattleStatistics st = summarize(sampleOf(kFourBattles), 0);
    // Debris of both resources: 4800, 13502400, 27000000, 5403600.
    EXPECT_DOUBLE_EQ(st.debrisBoth.mean, (4800.0 + 13502400 + 27000000 + 5403600) / 4);
    EXPECT_DOUBLE_EQ(st.debrisBoth.max, 27000000);
    EXPECT_DOUBLE_EQ(st.debrisFirst.min, 3600);  // 30 % of the defender's 12000
    // 1, 676 (675.12 rounded up), 1350 (exactly 1350 loads), 271 (270.18).
    EXPECT_DOUBLE_EQ(st.collectors.mean, (1.0 + 676 + 1350 + 271) / 4);
    EXPECT_DOUBLE_EQ(st.collectors.max, 1350);
    // This figure is the value at a whole rank, not a point between two battles. Interpolating as
    // percentile does would give about 1249, enough for only three of the four battles.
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
    // An entry is made for each type that the setup holds, the attacker's first and then the
    // defender's by type number. The checks below index into the list, so a wrong size has to end
    // the test here.
    ASSERT_EQ(st.survivors.size(), 3u);
    EXPECT_EQ(st.survivors[0].column.side, 1);
    EXPECT_EQ(st.survivors[0].column.type, 13);
    EXPECT_DOUBLE_EQ(st.survivors[0].mean, 5.75);
    // Divided by n - 1 as for the losses: the squared deviations from 5.75 add up to 56.75, and
    // the root of 56.75 / 3 is 4.349.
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
    // Four losses of the attacker's only type, which costs 9000000 a unit: a bin for each.
    EXPECT_EQ(h.from, 0);
    EXPECT_EQ(h.step, 9000000);
    EXPECT_EQ(h.width, 9000000);
    EXPECT_EQ(h.values, (std::vector<std::int64_t>{0, 18000000, 45000000, 90000000}));
    EXPECT_EQ(h.counts, (std::vector<std::int64_t>{1, 1, 1, 1}));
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
    // Dividing by n - 1 has no meaning for one battle, so the spread is given as 0.
    EXPECT_DOUBLE_EQ(both.sd, 0);
    EXPECT_EQ(st.attackerLosses.from, 45000000);
    // When all losses are the same there is a single bin, which starts at that loss.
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
    // No wins in three and three draws in three mirror each other: 56.15 and 43.85 add up to 100.
    EXPECT_NEAR(st.attackerWins.high, 56.14970317550454, 1e-9);
    EXPECT_EQ(st.roundCounts[kMaxRounds - 1], 3);
    // Nothing lost: no debris, no collector.
    EXPECT_DOUBLE_EQ(st.debrisBoth.max, 0);
    EXPECT_EQ(st.collectors95, 0);
    EXPECT_EQ(st.attackerLosses.counts, std::vector<std::int64_t>{3});
}

// The costliest types, each at the largest count a side can hold, all lost in battles that are
// alike: losses above 2^55, which an extended-precision sum of 20 000 of them rounds.
TEST(Summarize, HugeLossesOfIdenticalBattlesHaveNoSpread) {
    const BattleSetup setup =
        setupFromAddress("sim=1&KLS=2147483647&ARM=2147483647&KORV=2147483647&SH2=1");
    constexpr std::int64_t kBattles = 20000;
    BattleSample sample(setup, kBattles);
    ShipCounts left1{}, left2{};
    left2[1] = 1;
    for (std::int64_t i = 0; i < kBattles; ++i)
        sample.record(i, 1, -1, left1, left2);
    const BattleStatistics st = summarize(sample, 0);
    const std::array<std::pair<const char*, const Spread*>, 10> spreads{{
        {"attacker, first", &st.losses[0].first},
        {"attacker, second", &st.losses[0].second},
        {"attacker, both", &st.losses[0].both},
        {"defender, first", &st.losses[1].first},
        {"defender, second", &st.losses[1].second},
        {"defender, both", &st.losses[1].both},
        {"debris, first", &st.debrisFirst},
        {"debris, second", &st.debrisSecond},
        {"debris, both", &st.debrisBoth},
        {"collectors", &st.collectors},
    }};
    for (const auto& [name, s] : spreads) {
        expectWithinBounds(*s, name);
        EXPECT_EQ(s->sd, 0) << name;
        EXPECT_EQ(s->mean, s->max) << name;
        EXPECT_EQ(s->min, s->max) << name;
    }
    // 2147483647 x (9000000 + 9000000 + 27000)
    EXPECT_EQ(st.losses[0].both.max, 38712687704469000.0);
}

// Battles that lose all, or all but one of the costliest type, in turns: the mean is half way.
TEST(Summarize, HugeLossesThatDifferStayWithinTheirBounds) {
    const BattleSetup setup =
        setupFromAddress("sim=1&KLS=2147483647&ARM=2147483647&KORV=2147483647");
    constexpr std::int64_t kBattles = 20001;
    BattleSample sample(setup, kBattles);
    for (std::int64_t i = 0; i < kBattles; ++i) {
        ShipCounts left1{}, left2{};
        left1[13] = static_cast<std::int32_t>(i % 2);
        sample.record(i, 1, 1, left1, left2);
    }
    const BattleStatistics st = summarize(sample, 0);
    expectWithinBounds(st.losses[0].both, "attacker, both");
    expectWithinBounds(st.debrisBoth, "debris, both");
    expectWithinBounds(st.collectors, "collectors");
    // 10001 battles lose 9000000 more than the other 10000: the sd is 9000000 x sqrt(pq n/(n-1)).
    EXPECT_NEAR(st.losses[0].both.sd, 9000000 * std::sqrt(10001.0 * 10000 / (20001.0 * 20000)),
                1e-3);
    EXPECT_NEAR(st.losses[0].first.sd, 5000000 * std::sqrt(10001.0 * 10000 / (20001.0 * 20000)),
                1e-3);
}

// ---------------------------------------------------------------------------------------------
// The battles named for a second look

// Battles given by the attacker's survivors of type 13 (each lost one costs 9000000) and the
// defender's of type 3 (each lost one costs 4000); the named battles by number, from 1.
struct NamingCase {
    // This becomes part of the test's name, so it must be unique and made of letters and digits
    // only, without spaces.
    const char* name;
    std::vector<std::pair<std::int32_t, std::int32_t>> kept;  // {kls, i2} per battle
    NamedBattles expected;
};

class NamingTest : public ::testing::TestWithParam<NamingCase> {};

// Best is the battle with the least attacker loss, a tie going to the greater defender loss and
// then to the lower number. Worst is the greatest attacker loss, and median the loss nearest to
// the median value; both give ties to the lowest number. Rounds, outcome and type 16 are the same
// in every battle here, so only the two losses can decide.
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
    // Set before the batch starts, so the result does not depend on timing. The test asks only for
    // fewer than 1000 battles, not for none, as threads may finish some before they stop.
    control.stop = true;
    const BatchResult r = runBatch(setup, 1000, 4, 1, nullptr, &control);
    EXPECT_TRUE(r.stopped);
    EXPECT_LT(r.tally.runs, 1000);
    // The progress counter and the tally must agree after an early stop too, so that the figures
    // cover just the battles that were fought.
    EXPECT_EQ(control.battlesDone.load(), r.tally.runs);
}

}  // namespace
}  // namespace tavrel
