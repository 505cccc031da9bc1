// How unit counts become combat groups, speed groups and the two unit lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/battle.h"
#include "tests/engine/support/probes.h"

namespace tavrel {
namespace {

// One input entry of a case. Side 1 goes to the attackers and any other value to the defenders; n
// may be zero or negative, which must create no group.
struct Count {
    int side, type;
    std::int32_t n;
};

struct SetupCase {
    // Becomes the suffix of the GoogleTest test name, so it must be unique among the cases and
    // hold only letters, digits or underscores.
    std::string name;
    std::vector<Count> counts;
    TechLevels tech;
    std::vector<std::pair<int, int>> groups;  // (side, type) in groupPlans order
    // Each entry reads speed, units in total, units of side 1, units of side 2: {12500, 7, 2, 5}
    // is 2 + 5 units sharing speed 12500.
    std::vector<SpeedGroup> speeds;
};

// Sets the three drive levels of one side only; the other side keeps its default levels, which
// lets a case give the same type a different speed on each side.
TechLevels drive(int side, std::int32_t B, std::int32_t A, std::int32_t P) {
    TechLevels t;
    Technology& s = t.side(side);
    s.drive1 = B;
    s.drive2 = A;
    s.drive3 = P;
    return t;
}

// GoogleTest finds this overload by argument-dependent lookup and shows a failing case by its name
// instead of dumping its bytes.
void PrintTo(const SetupCase& c, std::ostream* os) {
    *os << c.name;
}

// The instances run under the suite name Cases/BattleSetup, so the plain tests below can use
// BattleSetup without this fixture.
class BattleSetup : public ::testing::TestWithParam<SetupCase> {};

TEST_P(BattleSetup, GroupsAndListsFollowSpeedOrder) {
    const SetupCase& c = GetParam();
    Battle b;
    b.tech = c.tech;
    for (const Count& k : c.counts)
        (k.side == 1 ? b.attackerCounts : b.defenderCounts)[k.type] = k.n;
    // Planning and building are called directly, so the state is examined before any shot changes
    // it. The plans must come first, since the units are made from them.
    BattleProbe::planGroups(b);
    b.buildUnits();

    // Flattened to pairs so that one comparison covers the number of groups and their order.
    std::vector<std::pair<int, int>> groups;
    for (const CombatGroupPlan& g : b.groupPlans())
        groups.emplace_back(g.side, g.type);
    EXPECT_EQ(groups, c.groups);

    // Has to stop the test on a mismatch, because the loop below indexes the engine's groups by
    // the length of the expected list.
    ASSERT_EQ(b.speedGroups().size(), c.speeds.size());
    for (std::size_t i = 0; i < c.speeds.size(); ++i) {
        const SpeedGroup& s = b.speedGroups()[i];
        EXPECT_EQ(s.speed, c.speeds[i].speed) << i;
        EXPECT_EQ(s.count, c.speeds[i].count) << i;
        EXPECT_EQ(s.attackers, c.speeds[i].attackers) << i;
        EXPECT_EQ(s.defenders, c.speeds[i].defenders) << i;
        // The lookup must return the group's position in speedGroups(); the result is signed
        // because -1 stands for a speed that has no group.
        EXPECT_EQ(b.findSpeedGroup(s.speed), static_cast<std::int32_t>(i));
    }

    // Each list holds its side's groups in groupPlans order, count units each, every one with the
    // values of its type and side.
    for (int side = 1; side <= 2; ++side) {
        // Built from the plans just checked, not from the case, so this part holds the lists to
        // the plans. The unit counts themselves are held to the case by the speed group totals
        // above.
        std::vector<LivingUnit> expected;
        for (const CombatGroupPlan& g : b.groupPlans()) {
            if (g.side != side)
                continue;
            for (std::int32_t i = 0; i < g.count; ++i) {
                expected.push_back({g.speed, g.type, unitAttack(g.type, side, c.tech),
                                    unitShield(g.type, side, c.tech),
                                    unitHull(g.type, side, c.tech)});
            }
        }
        // Stops here on a wrong size, since unitAt throws for an index past the last unit.
        ASSERT_EQ(b.unitsAlive(side), expected.size()) << "side " << side;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // The index runs over the side's units without a gap from one group to the next,
            // although each group starts on a fresh 64-slot word.
            const LivingUnit u = BattleProbe::unitAt(b, side, i);
            EXPECT_EQ(u.type, expected[i].type) << side << ':' << i;
            EXPECT_EQ(u.speed, expected[i].speed) << side << ':' << i;
            EXPECT_EQ(u.attack, expected[i].attack) << side << ':' << i;
            EXPECT_EQ(u.shield, expected[i].shield) << side << ':' << i;
            EXPECT_EQ(u.hull, expected[i].hull) << side << ':' << i;
        }
    }
}

// Groups and speeds are listed fastest first. In ColossusAndArmadaShareAGroup side 1's drive level
// brings types 13 and 15 both to 400, making one group of 2 + 1 = 3 units, while side 2's type 13,
// without that level, stays at 100 in a group of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, BattleSetup,
    ::testing::Values(
        SetupCase{"Empty", {}, {}, {}, {}},
        SetupCase{"ZeroAndNegativeCountsCreateNothing",
                  {{1, 3, 0}, {1, 4, -5}, {2, 16, 0}, {2, 1, 2}},
                  {},
                  {{2, 1}},
                  {{5000, 2, 0, 2}}},
        // The selection sort carries type 4 behind type 6.
        SetupCase{"EqualSpeedsFollowTheSelectionSort",
                  {{1, 4, 1}, {1, 6, 2}, {1, 9, 3}, {1, 14, 4}},
                  {},
                  {{1, 9}, {1, 6}, {1, 4}, {1, 14}},
                  {{100000000, 3, 3, 0}, {10000, 7, 7, 0}}},
        SetupCase{"BothSidesShareASpeedGroup",
                  {{1, 3, 2}, {2, 3, 5}},
                  {},
                  {{1, 3}, {2, 3}},
                  {{12500, 7, 2, 5}}},
        SetupCase{
            "DomesAheadOfTheInstallations",
            {{2, 16, 2}, {2, 21, 1}, {2, 22, 1}, {2, 23, 1}, {2, 3, 1}, {1, 3, 1}},
            {},
            {{2, 23}, {2, 22}, {2, 16}, {2, 21}, {2, 3}, {1, 3}},
            {{500000002, 1, 0, 1}, {500000001, 1, 0, 1}, {500000000, 3, 0, 3}, {12500, 2, 1, 1}}},
        // The dome's exchange moves the probe behind the rocket battery.
        SetupCase{"ProbeAtDrive40JoinsTheInstallations",
                  {{2, 9, 2}, {2, 16, 1}, {2, 22, 1}},
                  drive(2, 40, 0, 0),
                  {{2, 22}, {2, 16}, {2, 9}},
                  {{500000001, 1, 0, 1}, {500000000, 3, 0, 3}}},
        SetupCase{"ProbeAtDrive41OvertakesTheDomes",
                  {{2, 9, 2}, {2, 16, 1}, {2, 22, 1}, {2, 23, 1}},
                  drive(2, 41, 0, 0),
                  {{2, 9}, {2, 23}, {2, 22}, {2, 16}},
                  {{510000000, 2, 0, 2},
                   {500000002, 1, 0, 1},
                   {500000001, 1, 0, 1},
                   {500000000, 1, 0, 1}}},
        SetupCase{"ColossusAndArmadaShareAGroup",
                  {{1, 15, 1}, {1, 13, 2}, {2, 13, 1}},
                  drive(1, 0, 0, 10),
                  {{1, 13}, {1, 15}, {2, 13}},
                  {{400, 3, 3, 0}, {100, 1, 0, 1}}},
        // Levels differ per side: side 1's shuttles run on the upgraded drive, side 2's do not.
        SetupCase{"EachSideUsesItsOwnDrives",
                  {{1, 1, 1}, {2, 1, 1}},
                  drive(1, 0, 5, 0),
                  {{1, 1}, {2, 1}},
                  {{20000, 1, 1, 0}, {5000, 1, 0, 1}}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Planning and building again on the same object must start over, not append to what the first
// battle left.
TEST(BattleSetup, RebuildingReplacesThePreviousBattle) {
    Battle b;
    b.attackerCounts[5] = 3;
    b.defenderCounts[16] = 2;
    BattleProbe::planGroups(b);
    b.buildUnits();
    // Assigning {} zeroes every type, so the single unit of type 1 set below is all that the
    // second battle holds.
    b.attackerCounts = {};
    b.defenderCounts = {};
    b.defenderCounts[1] = 1;
    BattleProbe::planGroups(b);
    b.buildUnits();
    EXPECT_EQ(b.groupPlans().size(), 1u);
    EXPECT_EQ(b.speedGroups().size(), 1u);
    EXPECT_EQ(b.unitsAlive(1), 0u);
    EXPECT_EQ(b.unitsAlive(2), 1u);
    // The one remaining group has type 1's speed of 5000, so a search for 15000 finds nothing.
    EXPECT_EQ(b.findSpeedGroup(15000), -1);
    // Side 2 has one unit, at index 0, so index 1 is the first past the end.
    EXPECT_THROW(BattleProbe::unitAt(b, 2, 1), std::out_of_range);
}

// A side whose slots would pass 2^31 - 1, or a speed group whose units would, is refused before
// any unit is made: the counts travel in signed 32-bit fields. Each group starts on a fresh
// 64-slot word, so the padding counts too.
struct TooMany {
    std::string name;
    int side;                                          // 1, 2, or 0 for both
    std::vector<std::pair<int, std::int32_t>> counts;  // (type, count)
};

// The limit is 2147483647. Two groups of 1100000000 make 2200000000; 2147483578 + 70 is
// 2147483648, one too many even before padding. In the last case each side's 1100000000 fits, but
// both share one speed and together reach 2200000000.
TEST(BattleSetup, SidesBeyondTwoToTheThirtyOneSlotsAreRefused) {
    const std::vector<TooMany> cases = {
        {"TwoHugeGroups", 1, {{1, 1100000000}, {2, 1100000000}}},
        {"OneUnitPastTheLimit", 2, {{1, 2147483578}, {2, 70}}},
        {"DefenderToo", 2, {{16, 2000000000}, {17, 200000000}}},
        {"OneSpeedOverBothSides", 0, {{3, 1100000000}}},  // fits each side, not the pair
    };
    for (const TooMany& c : cases) {
        Battle b;
        for (const auto& [type, n] : c.counts) {
            // Both tests are negative so that side 0 passes each of them and fills both sides.
            if (c.side != 2)
                b.attackerCounts[static_cast<std::size_t>(type)] = n;
            if (c.side != 1)
                b.defenderCounts[static_cast<std::size_t>(type)] = n;
        }
        Random rng(1);
        // The first three cases leave the other side empty and must still be refused, so the size
        // check cannot depend on there being an opponent.
        EXPECT_THROW(b.simulate(rng), std::length_error) << c.name;
        // The object stays usable for the next battle.
        b.attackerCounts = {};
        // Both sides are cleared because the case may have filled either, and a huge count left
        // behind would be refused again.
        b.defenderCounts = {};
        b.attackerCounts[3] = 2;
        b.defenderCounts[16] = 1;
        // Needs no expectation of its own: an exception thrown here would fail the test.
        b.simulate(rng);
        // One plan for type 3 and one for type 16; a higher number would mean that plans of the
        // refused battle had stayed.
        EXPECT_EQ(b.groupPlans().size(), 2u) << c.name;
    }
}

}  // namespace
}  // namespace tavrel
