/*
 * Checks sweeps over one key of a set-up and grids over two, from the typed range to the fought
 * points. A text is read into ranges or refused with a message, the ranges spread a base set-up
 * into points, and each point gets a seed derived from the common seed and its own set-up. The
 * rule behind the fighting tests is that a point equals the request of its set-up and seed fought
 * alone: alone() fights that request and expectSamePoint compares the two. The default ranges and
 * the refusal of points that are too large are checked without fighting.
 */
#include "analysis/points.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "analysis/grid.h"
#include "analysis/sweep.h"

namespace tavrel {
namespace {

// ---- Ranges as typed ----------------------------------------------------------------------------

struct RangeCase {
    // Becomes the last part of the test's name, so it has to be unique within its list and made of
    // letters and digits only.
    const char* name;
    const char* text;
    // For a grid this holds both names joined by a comma, in the order typed.
    const char* key;  // empty: refused
    // For a grid, the values of the first key followed by those of the second.
    std::vector<std::int32_t> values;
    const char* says = "";  // a refusal mentions it
};

// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// RangeCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

class SweepRange : public ::testing::TestWithParam<RangeCase> {};

// The accepted cases also pin the spelling and the end of a range. Keys are typed in any case and
// come back in their own spelling, "rb2" as "RB2". TO is a limit that need not be hit: "br=1:8:3"
// gives 1, 4 and 7, since 10 would pass 8.
TEST_P(SweepRange, ReadOrRefused) {
    const RangeCase& c = GetParam();
    const auto read = readSweepRange(c.text);
    if (*c.key == '\0') {
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
        // An empty text is found in every string, so a refused case without its `says` would pass
        // whatever the message was.
        EXPECT_NE(std::get<std::string>(read).find(c.says), std::string::npos)
            << std::get<std::string>(read);
        return;
    }
    // The message after << is evaluated only when the check fails, which is just when the variant
    // holds the string that std::get asks for.
    ASSERT_TRUE(std::holds_alternative<KeyRange>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<KeyRange>(read).key.name, c.key);
    EXPECT_EQ(std::get<KeyRange>(read).values(), c.values);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, SweepRange,
    ::testing::Values(
        RangeCase{"Count",            "I=0:2000:500",     "I",       {0, 500, 1000, 1500, 2000}},
        RangeCase{"DefenderCount",    "rb2=10:12:1",      "RB2",     {10, 11, 12}},
        RangeCase{"LevelAnyCase",     "Shield2=3:9:3",    "shield2", {3, 6, 9}},
        RangeCase{"LastBelowTo",      "br=1:8:3",         "br",      {1, 4, 7}},
        RangeCase{"OnePoint",         "KLS=7:7:5",        "KLS",     {7}},
        RangeCase{"Unknown",          "XX=1:2:1",         "",        {}, "unknown unit code or level key 'XX'"},
        RangeCase{"AttackersDome",    "MK=1:2:1",         "",        {}, "unknown unit code or level key 'MK'"},
        RangeCase{"FromAboveTo",      "I=5:1:1",          "",        {}, "FROM 5 is above TO 1"},
        RangeCase{"StepZero",         "I=0:10:0",         "",        {}, "STEP of 0"},
        RangeCase{"TooManyPoints",    "I=0:200:1",        "",        {}, "201 points"},
        RangeCase{"NoStep",           "I=0:10",           "",        {}, "KEY=FROM:TO:STEP"},
        RangeCase{"NoKey",            "0:10:1",           "",        {}, "KEY=FROM:TO:STEP"},
        RangeCase{"Negative",         "I=-5:10:1",        "",        {}, "'-5'"},
        RangeCase{"Overflow",         "I=0:2147483648:1", "",        {}, "'2147483648'"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// The case with 200 points is read; its values are too many to list above.
TEST(SweepRange, TwoHundredPointsAtMost) {
    // Both ends count, so 1 to 200 makes exactly 200 points; the case TooManyPoints starts at 0
    // and is refused for its 201.
    const auto read = readSweepRange("SH=1:200:1");
    ASSERT_TRUE(std::holds_alternative<KeyRange>(read));
    EXPECT_EQ(std::get<KeyRange>(read).values().size(), 200u);
}

// A fixture of its own, because the cases of a parameterised suite run through every TEST_P of
// that suite, and these texts have another form: two keys and no step.
class GridRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(GridRange, ReadOrRefused) {
    const RangeCase& c = GetParam();
    const auto read = readGridRanges(c.text);
    if (*c.key == '\0') {
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
        EXPECT_NE(std::get<std::string>(read).find(c.says), std::string::npos)
            << std::get<std::string>(read);
        return;
    }
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    ASSERT_TRUE((std::holds_alternative<std::array<KeyRange, 2>>(read)))
        << std::get<std::string>(read);
    const auto& ranges = std::get<std::array<KeyRange, 2>>(read);
    EXPECT_EQ(ranges[0].key.name + "," + ranges[1].key.name, c.key);
    // Both value lists are laid end to end to fit the single list of a RangeCase:
    // "attack2=5:7,shield2=0:1" becomes 5, 6, 7, 0, 1.
    std::vector<std::int32_t> values = ranges[0].values();
    for (const std::int32_t v : ranges[1].values())
        values.push_back(v);
    EXPECT_EQ(values, c.values);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, GridRange,
    ::testing::Values(
        RangeCase{"DefenderLevels", "attack2=5:7,shield2=0:1", "attack2,shield2", {5, 6, 7, 0, 1}},
        RangeCase{"MixedSides",     "ATTACK=1:2,br2=3:3",     "attack,br2",      {1, 2, 3}},
        RangeCase{"UnitCode",       "I=1:2,attack=1:2",       "", {}, "'I' is a unit code"},
        RangeCase{"SameKeyTwice",   "attack2=1:2,ATTACK2=1:2","", {}, "attack2 twice"},
        RangeCase{"TooManyValues",  "attack2=0:21,shield2=0:1","", {}, "22 values of attack2"},
        RangeCase{"FromAboveTo",    "attack2=1:2,shield2=4:3","", {}, "FROM 4 is above TO 3"},
        RangeCase{"OneKey",         "attack2=1:2",            "", {}, "KEY1=FROM:TO,KEY2=FROM:TO"},
        RangeCase{"WithStep",       "attack2=1:5:2,shield=1:2","", {}, "KEY=FROM:TO"},
        RangeCase{"UnknownKey",     "attack2=1:2,armour=1:2", "", {}, "'armour'"}),
    [](const auto& p) { return std::string(p.param.name); });
// clang-format on

// ---- Seeds and points ---------------------------------------------------------------------------

constexpr const char* kEven = "sim=1&I=25&SH=4&I2=25&SH2=4&RB2=1";

TEST(PointSeed, OfTheSeedAndTheSetUp) {
    const BattleSetup base = setupFromAddress(kEven);
    // A set drops duplicates, so ten entries after ten set-ups prove that no two points of the
    // sweep share a seed.
    std::set<std::uint64_t> seeds;
    for (const BattleSetup& setup :
         sweepSetups(base, std::get<KeyRange>(readSweepRange("I=0:9:1"))))
        seeds.insert(pointSeed(5, setup));
    EXPECT_EQ(seeds.size(), 10u);
    // Writing the set-up out as a query and reading it back must not change the seed, or a point
    // could not be repeated from its address.
    EXPECT_EQ(pointSeed(5, base), pointSeed(5, setupFromAddress(setupQuery(base))));
    EXPECT_NE(pointSeed(5, base), pointSeed(6, base));
    // No battle of the batch of that seed, nor the seed itself.
    EXPECT_NE(pointSeed(5, base), 5u);
    EXPECT_NE(pointSeed(5, base), runSeed(5, 0));
}

// No precision is set here; a test that wants one adds the goal to the settings it gets back.
PointSettings settingsOf(std::int32_t runs, std::uint64_t seed, unsigned threads = 0) {
    PointSettings settings;
    settings.runs = runs;
    settings.seed = seed;
    settings.threads = threads;
    return settings;
}

// What a request of the point's set-up and seed shows: tavrel-battle --runs N --seed S'.
FoughtRequest alone(const BattleSetup& setup, std::uint64_t seed, std::int32_t runs) {
    RequestOrder order;
    order.setup = setup;
    order.seed = seed;
    order.runs = runs;
    // The sweeps and grids compared with this leave threads at 0 or ask for 5, so equal results
    // also show that the number of threads does not matter.
    order.threads = 2;
    return fightRequest(order);
}

void expectSamePoint(const FoughtRequest& point, const FoughtRequest& request) {
    EXPECT_EQ(point.statements, request.statements);
    EXPECT_EQ(point.tally.runs, request.tally.runs);
    EXPECT_EQ(point.draws, request.draws);
    // Both pointers or optionals are dereferenced below, so a missing one has to end the
    // comparison here. ASSERT leaves only this helper, not the test that called it, and it needs
    // the helper to return void.
    ASSERT_TRUE(point.statistics && request.statistics);
    EXPECT_EQ(point.statistics->losses[0].both.p95, request.statistics->losses[0].both.p95);
    EXPECT_EQ(point.statistics->named.worst, request.statistics->named.worst);
}

TEST(FightSweep, EveryPointIsItsRequestAlone) {
    const BattleSetup base = setupFromAddress(kEven);
    const KeyRange range = std::get<KeyRange>(readSweepRange("I2=15:35:10"));
    const Sweep sweep = fightSweep(base, range, settingsOf(120, 9));
    EXPECT_FALSE(sweep.stopped);
    EXPECT_EQ(sweep.seed, 9u);
    // The loop and the checks after it index the points, so a wrong count has to end the test
    // first.
    ASSERT_EQ(sweep.points.size(), 3u);
    EXPECT_EQ(sweep.values, (std::vector<std::int32_t>{15, 25, 35}));
    for (std::size_t i = 0; i < sweep.points.size(); ++i) {
        const FoughtRequest& point = sweep.points[i];
        EXPECT_EQ(point.setup.defenderCounts[3], sweep.values[i]);
        EXPECT_EQ(point.setup.attackerCounts[3], 25);
        EXPECT_EQ(point.seed, pointSeed(9, point.setup));
        expectSamePoint(point, alone(point.setup, point.seed, 120));
    }
    // More defenders, fewer attacker wins: the points are different battles.
    EXPECT_GT(sweep.points[0].tally.attackerWins, sweep.points[2].tally.attackerWins);

    // The point repeats alone, in a sweep of its own value and on other threads.
    const Sweep one =
        fightSweep(base, std::get<KeyRange>(readSweepRange("I2=25:25:1")), settingsOf(120, 9, 5));
    // This sweep has 25 as its first and only value, where the earlier one had it second. Equal
    // results show that a point's seed comes from its set-up and not from its place in the sweep.
    ASSERT_EQ(one.points.size(), 1u);
    expectSamePoint(one.points[0], sweep.points[1]);
}

TEST(FightSweep, PointsToAPrecision) {
    PointSettings settings = settingsOf(1, 3);
    // Half-width 5 points, at most 1000 battles. A share of one half has the widest interval, and
    // at 400 battles its Wilson half-width is 98 / sqrt(400 + 3.84) = 4.88 points, so the goal is
    // met well before the cap.
    settings.precision = PrecisionGoal{5, 1000, 100};
    const BattleSetup base = setupFromAddress(kEven);
    const Sweep sweep = fightSweep(base, std::get<KeyRange>(readSweepRange("SH=0:4:4")), settings);
    ASSERT_EQ(sweep.points.size(), 2u);
    for (const FoughtRequest& point : sweep.points) {
        ASSERT_TRUE(point.precision);
        EXPECT_TRUE(point.precision->reached);
        // The request is built from the point's own set-up and seed and is given the goal but no
        // number of runs, so it has to stop at the same battle as the point to give equal
        // statements.
        RequestOrder order;
        order.setup = point.setup;
        order.seed = point.seed;
        order.precision = settings.precision;
        EXPECT_EQ(fightRequest(order).statements, point.statements);
    }
}

TEST(FightPoints, StopKeepsThePointsFought) {
    BatchControl battles;
    // Set before the fighting starts, so not even the first point is fought and the result is
    // empty but marked as stopped.
    battles.stop = true;
    PointsControl control;
    control.battles = &battles;
    const BattleSetup base = setupFromAddress(kEven);
    const FoughtPoints fought = fightPoints({base, base}, settingsOf(50, 1), &control);
    EXPECT_TRUE(fought.stopped);
    EXPECT_TRUE(fought.points.empty());
    EXPECT_EQ(control.pointsDone, 0);

    // Fresh controls, because the first one still has its stop set.
    BatchControl all;
    PointsControl counting;
    counting.battles = &all;
    const FoughtPoints both = fightPoints({base, base}, settingsOf(50, 1), &counting);
    EXPECT_EQ(counting.pointsDone, 2);
    // The battle count runs on across the points instead of starting anew: 2 x 50.
    EXPECT_EQ(all.battlesDone, 100);
    // The same set-up twice is the same point.
    EXPECT_EQ(both.points[0].statements, both.points[1].statements);
}

TEST(PointsRefusal, TheFirstPointTooLarge) {
    const BattleSetup base = setupFromAddress("sim=1&I=1000&RB2=10");
    // The points have 0, 25, 50, 75 and 100 million defending I. With the 1000 attackers and 10 RB
    // the third comes to 50 001 010 units, and the message must name that number and not those of
    // the larger points after it. The second, with 25 001 010, is still accepted.
    const KeyRange range = std::get<KeyRange>(readSweepRange("I2=0:100000000:25000000"));
    const std::string refusal = pointsRefusal(sweepSetups(base, range));
    EXPECT_NE(refusal.find("50\u00A0001\u00A0010"), std::string::npos) << refusal;
    EXPECT_EQ(pointsRefusal(sweepSetups(base, std::get<KeyRange>(readSweepRange("I2=0:9:1")))), "");
}

TEST(DefaultSweepRange, BracketsTheValue) {
    const BattleSetup base = setupFromAddress("sim=1&I=1000&RB2=0&shield2=2&attack=12");
    const auto range = [&](const char* name) {
        // The key is dereferenced unchecked, so the lambda may be given known names only.
        const KeyRange r = defaultSweepRange(base, *findSetupKey(name));
        return std::vector<std::int32_t>{r.from, r.to, r.step};
    };
    // A count runs from 0 to twice its value in twentieths of that span: 2000 / 20 = 100.
    EXPECT_EQ(range("I"), (std::vector<std::int32_t>{0, 2000, 100}));
    // Twice 0 would leave a single point, so a count of 0 gets the range 0 to 20.
    EXPECT_EQ(range("RB2"), (std::vector<std::int32_t>{0, 20, 1}));
    // A level runs five either way and is cut off at 0: 2 - 5 becomes 0, and 2 + 5 is 7.
    EXPECT_EQ(range("shield2"), (std::vector<std::int32_t>{0, 7, 1}));
    EXPECT_EQ(range("attack"), (std::vector<std::int32_t>{7, 17, 1}));
    const BattleSetup odd = setupFromAddress("sim=1&I=333");
    const KeyRange r = defaultSweepRange(odd, *findSetupKey("I"));
    EXPECT_EQ(r.to, 666);
    // 666 / 20 = 33.3 is rounded up to 34. The last value is then 19 x 34 = 646, which makes 20
    // values.
    EXPECT_EQ(r.step, 34);
    EXPECT_LE(r.values().size(), 21u);
}

// ---- The grid -----------------------------------------------------------------------------------

TEST(FightGrid, CellsRowByRowWithTheWorstAndTheBest) {
    const BattleSetup base = setupFromAddress("sim=1&I=30&SH=4&I2=25&SH2=4&RB2=1");
    const auto ranges =
        std::get<std::array<KeyRange, 2>>(readGridRanges("attack2=0:2,shield2=0:1"));
    const Grid grid = fightGrid(base, ranges, settingsOf(100, 4));
    ASSERT_EQ(grid.cells.size(), 6u);
    EXPECT_EQ(grid.rows, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(grid.columns, (std::vector<std::int32_t>{0, 1}));
    std::size_t worst = 0, best = 0;
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const FoughtRequest& cell = grid.cells[i];
        // The second key runs fastest. With two columns, cell 3 is in row 3 / 2 = 1 and column 3 %
        // 2 = 1, which is attack2=1 and shield2=1.
        EXPECT_EQ(cell.setup.tech.defender.attack, grid.rows[i / 2]) << i;
        EXPECT_EQ(cell.setup.tech.defender.shield, grid.columns[i % 2]) << i;
        EXPECT_EQ(cell.tally.runs, 100);
        // Comparing wins is enough here, as every cell has 100 battles. The strict comparison
        // keeps the first of equal cells, so the grid has to settle ties the same way.
        if (cell.tally.attackerWins < grid.cells[worst].tally.attackerWins)
            worst = i;
        if (cell.tally.attackerWins > grid.cells[best].tally.attackerWins)
            best = i;
    }
    EXPECT_EQ(grid.worst, worst);
    EXPECT_EQ(grid.best, best);
    // Better defender levels cost the attacker wins, or worst and best would prove little.
    EXPECT_LT(grid.cells[worst].tally.attackerWins, grid.cells[best].tally.attackerWins);
    // A cell is the request of its set-up and seed alone.
    expectSamePoint(grid.cells[3],
                    alone(grid.cells[3].setup, pointSeed(4, grid.cells[3].setup), 100));
}

// Shares compare as fractions: 30 of 60 is above 29 of 59 and equal to 50 of 100.
TEST(FightGrid, SharesOfDifferentBattleCounts) {
    PointSettings settings = settingsOf(1, 4);
    // With a goal of 8 points the cells can end at different counts. At 100 battles a share of 0.2
    // has a half-width of 7.8 points and meets it, while a share of 0.5 has 9.6 and needs more.
    settings.precision = PrecisionGoal{8, 1000, 100};
    const BattleSetup base = setupFromAddress("sim=1&I=30&SH=4&I2=25&SH2=4&RB2=1");
    const auto ranges =
        std::get<std::array<KeyRange, 2>>(readGridRanges("attack2=0:1,shield2=0:2"));
    const Grid grid = fightGrid(base, ranges, settings);
    ASSERT_EQ(grid.cells.size(), 6u);
    const auto share = [&](std::size_t i) {
        // Division of the whole numbers would give 0 for every share below 1.
        return static_cast<double>(grid.cells[i].tally.attackerWins) /
               static_cast<double>(grid.cells[i].tally.runs);
    };
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        // Equal shares are allowed, so this holds whichever of several tied cells the grid names.
        EXPECT_LE(share(grid.worst), share(i)) << i;
        EXPECT_GE(share(grid.best), share(i)) << i;
    }
}

TEST(DefaultGridRanges, WeaponsAgainstShieldsThreeEachWayNotBelowZero) {
    const BattleSetup base = setupFromAddress("sim=1&attack2=10&shield2=1&attack=4&shield=8");
    // The second argument picks the side, 2 for the defender's keys and 1 for the attacker's.
    // Three levels either way of 10 give 7 to 13, while 1 - 3 is cut off at 0 and leaves five
    // values, 0 to 4.
    const auto defender = defaultGridRanges(base, 2);
    EXPECT_EQ(defender[0].key.name, "attack2");
    EXPECT_EQ(defender[0].values(), (std::vector<std::int32_t>{7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(defender[1].key.name, "shield2");
    EXPECT_EQ(defender[1].values(), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    const auto attacker = defaultGridRanges(base, 1);
    EXPECT_EQ(attacker[0].key.name, "attack");
    EXPECT_EQ(attacker[1].values(), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10, 11}));
}

}  // namespace
}  // namespace tavrel
