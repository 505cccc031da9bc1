// Exact situations of the combat rounds, forced with scripted draws: who fires when, which draws
// are made and of what size, and what they decide.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/battle.h"
#include "engine/rules.h"
#include "tests/engine/support/probes.h"
#include "tests/support/levels.h"

namespace tavrel {

void PrintTo(const DrawScript::Shot& s, std::ostream* os) {
    *os << "side " << s.side << " #" << s.shooter << " at #" << s.target;
}

namespace {

using Shot = DrawScript::Shot;
using fixtures::combatLevels;

struct Units {
    int type;
    std::int32_t count;
};

// One battle fought on scripted draws.
struct Fight {
    Battle battle;
    DrawScript draws;
    std::int32_t rounds = 0, outcome = 99;

    Fight(const std::vector<Units>& side1, const std::vector<Units>& side2,
          std::vector<std::uint32_t> script, Technology tech1 = {}, Technology tech2 = {},
          std::uint32_t after = 0)
        : draws(std::move(script), after) {
        battle.tech.attacker = tech1;
        battle.tech.defender = tech2;
        for (const Units& u : side1)
            battle.attackerCounts[u.type] = u.count;
        for (const Units& u : side2)
            battle.defenderCounts[u.type] = u.count;
        const BattleResult fought = BattleProbe::simulate(battle, draws);
        rounds = fought.rounds;
        outcome = static_cast<std::int32_t>(fought.outcome);
    }

    std::vector<std::uint32_t> firstBounds(std::size_t n) const {
        const auto& b = draws.bounds();
        return {b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size()))};
    }
};

TEST(BattleRounds, EmptySidesEndTheBattle) {
    const Fight attackerAlone({{3, 5}}, {}, {});
    EXPECT_EQ(attackerAlone.rounds, 1);
    EXPECT_EQ(attackerAlone.outcome, 1);
    EXPECT_EQ(attackerAlone.draws.draws(), 0u);  // the first shot finds no target
    EXPECT_EQ(attackerAlone.battle.shots(), 0u);

    const Fight defenderAlone({}, {{16, 4}}, {});
    EXPECT_EQ(defenderAlone.rounds, 1);
    EXPECT_EQ(defenderAlone.outcome, -1);
    EXPECT_EQ(defenderAlone.draws.draws(), 0u);

    const Fight nobody({}, {}, {});
    EXPECT_EQ(nobody.rounds, 10);
    EXPECT_EQ(nobody.outcome, 0);
    EXPECT_EQ(nobody.draws.draws(), 0u);
}

// Collectors (attack 1) cannot hurt each other's shields of 10, so nobody is lost: ten rounds.
TEST(BattleRounds, SidesAlternateWithinASpeedGroup) {
    const Fight f({{8, 2}}, {{8, 3}}, {});
    EXPECT_EQ(f.rounds, 10);
    EXPECT_EQ(f.outcome, 0);
    EXPECT_EQ(f.battle.shots(), 50u);
    const std::vector<Shot> round1(f.draws.shotLog().begin(), f.draws.shotLog().begin() + 5);
    EXPECT_EQ(round1, (std::vector<Shot>{{1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}));
    // Every shot: a uniform target among the other side's units, then the explosion test.
    EXPECT_EQ(f.firstBounds(10), (std::vector<std::uint32_t>{3, 50, 2, 50, 3, 50, 2, 50, 2, 50}));
    for (int side = 1; side <= 2; ++side) {
        for (std::size_t i = 0; i < f.battle.unitsAlive(side); ++i) {
            EXPECT_EQ(BattleProbe::unitAt(f.battle, side, i).hull, 1600.0);
            EXPECT_EQ(BattleProbe::unitAt(f.battle, side, i).shield, 10.0);
        }
    }
}

// Side 1 fires first in a shared group. Side 2's fighters (attack 550) destroy any fighter
// outright; side 1's (attack 50) only scratch.
TEST(BattleRounds, LossesInTheFiringGroupPassTheTurnOn) {
    const Fight f({{3, 4}}, {{3, 2}},
                  {0, 0,   // a1 hits d1, which holds
                   0,      // d1 destroys a1, who has fired: a2 moves to position 0
                   0, 0,   // a2 hits d1
                   1,      // d2 destroys a3, the next shooter: a4 takes its turn
                   1, 0},  // a4 hits d2
                  combatLevels(0, 0, 0), combatLevels(100, 0, 0));
    const std::vector<Shot> round1(f.draws.shotLog().begin(), f.draws.shotLog().begin() + 5);
    EXPECT_EQ(round1, (std::vector<Shot>{{1, 0, 0}, {2, 0, 0}, {1, 0, 0}, {2, 1, 1}, {1, 1, 1}}));
    // No explosion draw for a hull knocked below zero.
    EXPECT_EQ(f.firstBounds(8), (std::vector<std::uint32_t>{2, 50, 4, 2, 50, 3, 2, 50}));
}

// A corvette of side 2's fast group is destroyed in the middle of the round by a transport
// (attack 5005); the collectors behind it still fire from their own places, now one forward.
TEST(BattleRounds, LossFromAFasterGroupShiftsTheLaterUnits) {
    const Fight f({{2, 1}}, {{5, 2}, {8, 2}}, {}, combatLevels(10000, 1000, 0), {});
    const std::vector<Shot> round1(f.draws.shotLog().begin(), f.draws.shotLog().begin() + 5);
    EXPECT_EQ(round1, (std::vector<Shot>{{2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 0}}));
    EXPECT_EQ(f.rounds, 4);  // one unit of side 2 per round
    EXPECT_EQ(f.outcome, 1);
}

struct DomeCase {
    std::uint32_t draw;  // the second fighter's dome draw
    bool domeTakesTheShot;
};

class LargeDomeAtThreeEighths : public ::testing::TestWithParam<DomeCase> {};

// The first fighter (attack 6350) leaves the dome at 10000 - 6350 + 100 = 3750 of 10000, 37.5 %.
TEST_P(LargeDomeAtThreeEighths, DrawsTheShotUpTo37) {
    const Technology fighters = combatLevels(1260, 0, 0);
    ASSERT_EQ(unitAttack(3, fighters), 6350.0);
    const Fight f({{3, 2}}, {{23, 1}, {16, 1}},
                  {0, 0,                 // the dome fires at a fighter
                   1, 0,                 // the rocket battery too
                   0, 0,                 // fighter 1: a full dome always draws the shot
                   GetParam().draw, 1},  // fighter 2
                  fighters, {});
    const std::vector<std::uint32_t> dome{2, 50, 2, 50, 101, 30, 101, 30};
    const std::vector<std::uint32_t> uniform{2, 50, 2, 50, 101, 30, 101, 2};
    EXPECT_EQ(f.firstBounds(8), GetParam().domeTakesTheShot ? dome : uniform);
    EXPECT_EQ(f.draws.shotLog()[3].target, GetParam().domeTakesTheShot ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Draws, LargeDomeAtThreeEighths,
                         ::testing::Values(DomeCase{0, true}, DomeCase{37, true},
                                           DomeCase{38, false}, DomeCase{100, false}));

// Two large domes hold positions 0 and 1; the small dome behind them is never tested. A fighter
// of attack 10000 breaks the first dome's shield, after which it draws a shot only on 0.
TEST(BattleDomes, OnlyTheFirstTwoPlacesAreTested) {
    const Technology fighters = combatLevels(1990, 0, 0);
    ASSERT_EQ(unitAttack(3, fighters), 10000.0);
    const Fight worn({{3, 2}}, {{23, 2}, {22, 1}},
                     {0, 0, 0, 0, 0, 0,  // the domes fire; dome shots earn no rapid fire
                      0, 0,              // fighter 1: the full dome takes it and loses its shield
                      50, 2},            // fighter 2: the dome at 0 % refuses; uniform pick
                     fighters, {});
    EXPECT_EQ(worn.firstBounds(10),
              (std::vector<std::uint32_t>{2, 50, 2, 50, 2, 50, 101, 30, 101, 3}));
    EXPECT_EQ(worn.draws.shotLog()[4].target, 2u);

    const Fight broken({{3, 2}}, {{23, 2}, {22, 1}}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, fighters, {});
    // At 0 % the dome still draws the shot on 0, and its hull (10000 - 10000) is gone: no
    // explosion draw; the next draw is round 2's first.
    EXPECT_EQ(broken.firstBounds(10),
              (std::vector<std::uint32_t>{2, 50, 2, 50, 2, 50, 101, 30, 101, 2}));
    EXPECT_EQ(broken.draws.shotLog()[4].target, 0u);
}

// The dome test's table of shields against the division the rules make: for full shields of
// many sizes, whole and not, and none at all, every draw r and the shields at, just below and just
// above each threshold, and the full and the worn-out shield, answer alike.
class DomeTestTable : public ::testing::TestWithParam<double> {};

TEST_P(DomeTestTable, AnswersAsTheDivision) {
    const double full = GetParam();
    DomeTest test;
    test.setFull(full);
    EXPECT_FALSE(test.divides);
    std::vector<double> shields{0.0, full, full / 3, std::nextafter(full, 0.0)};
    for (std::uint32_t r = 0; r <= 100; ++r) {
        const double at = static_cast<double>(r) * full / 100.0;
        for (double s = at, step = 0; step < 4; ++step, s = std::nextafter(s, -1.0))
            shields.push_back(s);
        for (double s = at, step = 0; step < 4; ++step, s = std::nextafter(s, 2 * full + 1))
            shields.push_back(s);
    }
    for (const double shield : shields) {
        if (!(shield >= 0))
            continue;  // a shield never falls below 0
        for (std::uint32_t r = 0; r <= 100; ++r) {
            ASSERT_EQ(test.draws(shield, r), rules::domeDraws(shield, full, r))
                << "full " << full << ", shield " << shield << ", r " << r;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fulls, DomeTestTable,
                         ::testing::Values(2000.0, 10000.0, 3600.0, 4200.0, 1.8, 3.7, 0.0, -20.0,
                                           1e-300, 7e15, 123456.789));

struct ExplosionCase {
    const char* name;
    std::int32_t attackLevel;  // the pathfinder's weapons level, which sets the hull share
    double attack;             // the pathfinder's attack at that level
    std::uint32_t holdDraw;    // round 1's explosion draw, one that the share survives
    std::uint32_t draw;        // the explosion draw of round 2's hit
    bool destroyed;
};

class ExplosionThreshold : public ::testing::TestWithParam<ExplosionCase> {};

// In round 1 the pathfinder brings the assault ship from 1000 to 405 (40.5 %) or 410 (41 %),
// while the collector (attack 12.4) hits the other collector. In round 2 the collector's shot is
// taken by the assault ship's restored shield of 25, yet the explosion test runs: it destroys
// when r = draw + 1 is above the share (41..50 at 40.5 %, only 42..50 at a whole 41 %), and the
// pathfinder then picks among one unit instead of two.
TEST_P(ExplosionThreshold, DestroysOnlyAboveTheShare) {
    const ExplosionCase& c = GetParam();
    Technology side1 = combatLevels(c.attackLevel, 0, 0);
    side1.drive1 = 5;  // the collector overtakes the pathfinder
    ASSERT_EQ(unitAttack(7, side1), c.attack);
    ASSERT_LT(unitAttack(8, side1), 25.0);
    const Fight f({{8, 1}, {7, 1}}, {{4, 1}, {8, 1}},
                  {1, 0, 1, 0, 0, c.holdDraw,  // round 1: the share holds
                   0, 0,                       // the defender's collector
                   1, 0, 0, c.draw},
                  side1, {});
    std::vector<std::uint32_t> expected{2, 50, 2, 50, 2, 50, 2, 50, 2, 50, 2, 50};
    expected.push_back(c.destroyed ? 1 : 2);
    EXPECT_EQ(f.firstBounds(expected.size()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ExplosionThreshold,
    ::testing::Values(ExplosionCase{"HalfHolds", 114, 620.0, 39, 39, false},
                      ExplosionCase{"HalfBreaksAt41", 114, 620.0, 39, 40, true},
                      ExplosionCase{"HalfBreaksAt50", 114, 620.0, 39, 49, true},
                      ExplosionCase{"WholeHolds", 113, 615.0, 40, 39, false},
                      ExplosionCase{"WholeHoldsAt41", 113, 615.0, 40, 40, false},
                      ExplosionCase{"WholeBreaksAt42", 113, 615.0, 40, 41, true}),
    [](const auto& testInfo) { return testInfo.param.name; });

struct HullCase {
    std::int32_t attackLevel;
    std::vector<std::uint32_t> bounds;
};

class HullAtZero : public ::testing::TestWithParam<HullCase> {};

// A fighter against a shuttle (hull 400, shield 10): 410 leaves exactly 0, destroyed without a
// draw; 405 leaves 5, and the explosion test is drawn.
TEST_P(HullAtZero, DestroysWithoutADraw) {
    const Fight f({{3, 1}}, {{1, 1}}, {0, 0}, combatLevels(GetParam().attackLevel, 0, 0), {});
    EXPECT_EQ(f.firstBounds(GetParam().bounds.size()), GetParam().bounds);
}

INSTANTIATE_TEST_SUITE_P(Hits, HullAtZero,
                         ::testing::Values(HullCase{72, {1}}, HullCase{71, {1, 50}}));

// A probe's attack of 0 changes nothing, but the explosion test still runs.
TEST(BattleShots, AttackZeroStillTestsForExplosion) {
    const Fight f({{9, 1}}, {{1, 1}}, {});
    EXPECT_EQ(f.firstBounds(2), (std::vector<std::uint32_t>{1, 50}));
}

struct ShieldCase {
    int type;
    std::int32_t shieldLevel;  // of the target
    std::int32_t attackLevel;  // of the two fighters
    double full, hullAfterBattle;
};

class ShieldAddition : public ::testing::TestWithParam<ShieldCase> {};

// Two fighters of attack A just below the target's full shield F hit it once each per round:
// the first leaves F - A + bonus, the second breaks that and takes A - (F - A + bonus) off the
// hull. Ten rounds of it show the bonus, a hundredth of F with halves to even.
TEST_P(ShieldAddition, AddsAHundredthRoundedToEven) {
    const ShieldCase& c = GetParam();
    const Technology fighters = combatLevels(c.attackLevel, 1000, 0);
    const Technology target = combatLevels(0, 1000, c.shieldLevel);
    ASSERT_EQ(unitShield(c.type, target), c.full);
    ASSERT_EQ(unitAttack(3, fighters), c.full - 10);
    const Fight f({{3, 2}}, {{c.type, 1}}, {}, fighters, target);
    EXPECT_EQ(f.rounds, 10);
    ASSERT_EQ(f.battle.unitsAlive(2), 1u);
    EXPECT_EQ(BattleProbe::unitAt(f.battle, 2, 0).hull, c.hullAfterBattle);
    EXPECT_EQ(BattleProbe::unitAt(f.battle, 2, 0).shield,
              c.full);  // restored after the last round
}

INSTANTIATE_TEST_SUITE_P(
    Shields, ShieldAddition,
    ::testing::Values(ShieldCase{2, 10, -2, 50, 121200 - 10 * 30},            // 50: gains 0
                      ShieldCase{7, 5, 18, 150, 303000 - 10 * 128},           // 150: gains 2
                      ShieldCase{2, 90, 38, 250, 121200 - 10 * 228},          // 250: gains 2
                      ShieldCase{6, 490, 1988, 10000, 606000 - 10 * 9880}));  // 10000: gains 100

// The type-hit rule of rapid fire: a fighter against shuttles (entry 2) draws from 2 after each
// hit and fires again on 0; against a dome, which has no entry, it never draws.
TEST(BattleShots, RapidFireDrawsOnlyForEntriesOfTwoOrMore) {
    const Fight shuttles({{3, 1}}, {{1, 2}}, {0, 0, 0, 1, 0, 1}, {}, {});
    EXPECT_EQ(shuttles.firstBounds(6), (std::vector<std::uint32_t>{2, 50, 2, 2, 50, 2}));
    EXPECT_EQ(shuttles.draws.shotLog()[1].side, 1);  // the second shot is the fighter's again
}

// Levels that make shields or hulls zero or negative must neither divide by zero nor crash.
struct OddLevelsCase {
    std::string name;
    Technology defender;
    std::vector<std::uint32_t> script;
    std::vector<std::uint32_t> bounds;
};

class OddLevels : public ::testing::TestWithParam<OddLevelsCase> {};

TEST_P(OddLevels, StayFinite) {
    const OddLevelsCase& c = GetParam();
    const Fight f({{3, 2}}, {{23, 1}, {1, 2}}, c.script, {}, c.defender);
    EXPECT_EQ(f.firstBounds(c.bounds.size()), c.bounds);
    for (int side = 1; side <= 2; ++side) {
        for (std::size_t i = 0; i < f.battle.unitsAlive(side); ++i) {
            EXPECT_TRUE(std::isfinite(BattleProbe::unitAt(f.battle, side, i).shield));
            EXPECT_TRUE(std::isfinite(BattleProbe::unitAt(f.battle, side, i).hull));
        }
    }
}

void PrintTo(const OddLevelsCase& c, std::ostream* os) {
    *os << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OddLevels,
    ::testing::Values(
        // Shield level -10: a dome without a shield counts as 0 % and draws a shot only on 0.
        OddLevelsCase{"ZeroShieldDomeDrawsOnZero",
                      combatLevels(0, 0, -10),
                      {0, 0, 0, 0, 0, 0},
                      {2, 50, 101, 30}},
        OddLevelsCase{
            "ZeroShieldDomeRefusesOne", combatLevels(0, 0, -10), {0, 0, 1, 1}, {2, 50, 101, 3, 50}},
        OddLevelsCase{"NegativeShieldDomeCountsAsZero",
                      combatLevels(0, 0, -15),
                      {0, 0, 1, 1},
                      {2, 50, 101, 3, 50}},
        // Hull level below -10: the hull starts below zero and the first hit destroys, undrawn.
        OddLevelsCase{"NegativeHullDiesUndrawn",
                      combatLevels(0, -15, 0),
                      {0, 0, 0, 1, 1},
                      {2, 50, 101, 2, 2, 2, 50}}),
    [](const auto& testInfo) { return testInfo.param.name; });

// Each thread of a batch run fights on its own copy; a copy carries nothing of the original's
// battle and repeats it exactly from the same seed.
TEST(BattleCopies, FightAloneAndAlike) {
    Battle original;
    original.tech.attacker = combatLevels(3, 2, 1);
    original.attackerCounts[3] = 300;
    original.attackerCounts[5] = 40;
    original.defenderCounts[16] = 200;
    original.defenderCounts[22] = 1;
    Battle copy = original;
    Random a(77), b(77);
    const BattleResult foughtA = original.simulate(a);
    Battle untouched = copy;
    const BattleResult foughtB = copy.simulate(b);
    EXPECT_EQ(foughtA.rounds, foughtB.rounds);
    EXPECT_EQ(foughtA.outcome, foughtB.outcome);
    EXPECT_EQ(a.draws(), b.draws());
    EXPECT_EQ(original.survivors(1), copy.survivors(1));
    EXPECT_EQ(original.survivors(2), copy.survivors(2));
    EXPECT_EQ(untouched.unitsAlive(1), 0u);  // copied before any battle: no units yet
    EXPECT_GT(original.shots(), 0u);
}

// Boundaries of the shot rules: each case pins the whole sequence of draw sizes, so one draw
// too many or too few shows.

// A fighter of attack 410 leaves a shuttle (hull 400, shield 10) at exactly 0: no explosion
// draw, only the rapid-fire draw against the shuttle (entry 2), and the battle is over. Every
// draw of the battle is listed.
TEST(ShotBoundaries, HullAtZeroMakesOnlyTheRapidFireDraw) {
    ASSERT_EQ(unitAttack(3, combatLevels(72, 0, 0)), 410.0);
    const Fight f({{3, 1}}, {{1, 1}}, {0, 1}, combatLevels(72, 0, 0), {});
    EXPECT_EQ(f.draws.bounds(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(f.rounds, 1);
    EXPECT_EQ(f.outcome, 1);
}

// Rapid fire is tested on the type hit also when that unit was destroyed: after each kill the
// fighter draws from 2, fires again on 0 and stops on 1.
TEST(ShotBoundaries, RapidFireDrawsAfterAKill) {
    const Fight f({{3, 1}}, {{1, 3}}, {0, 0, 1, 1}, combatLevels(72, 0, 0), {});
    // kill, draw 0: again; kill, draw 1: stop; the last shuttle fires at the fighter.
    EXPECT_EQ(f.firstBounds(6), (std::vector<std::uint32_t>{3, 2, 2, 2, 1, 50}));
    EXPECT_EQ(f.draws.shotLog()[2].side, 2);
}

// The last value of a draw from v ends the rapid fire: 1 from 2 against a shuttle stops the
// fighter, and the two shuttles take their turns.
TEST(ShotBoundaries, RapidFireStopsOnTheLastValue) {
    const Fight f({{3, 1}}, {{1, 2}}, {0, 0, 1});
    EXPECT_EQ(f.firstBounds(7), (std::vector<std::uint32_t>{2, 50, 2, 1, 50, 1, 50}));
    EXPECT_EQ(f.draws.shotLog()[1].side, 2);
}

// One hit worked out as the rules say, in extended precision throughout, against the engine's
// hit, which takes double for whole values and extended precision for the others: the same
// shield, hull and outcome to the last bit, where the two precisions part and where they do not.
struct HitCase {
    const char* name;
    double attack, shield, hull, fullShield, fullHull;
    std::uint32_t explosionDraw;
};

void PrintTo(const HitCase& c, std::ostream* os) {
    *os << c.name;
}

class OneHit : public testing::TestWithParam<HitCase> {};

TEST_P(OneHit, IsTheRulesHitToTheLastBit) {
    const HitCase& c = GetParam();
    CombatGroup target;
    target.type = 3;
    target.shield = c.fullShield;
    target.hull = c.fullHull;
    target.shieldBonus = static_cast<Extended>(roundHalfEven(c.fullShield / 100.0L));
    const auto bonus = static_cast<double>(target.shieldBonus);
    target.wholeValues = std::trunc(c.fullShield) == c.fullShield &&
                         std::trunc(c.fullHull) == c.fullHull && std::trunc(bonus) == bonus;
    UnitState<double> unit{c.shield, c.hull};
    std::uint32_t draws = 0;
    const bool destroyed = rules::strike<Extended>(c.attack, unit, target, [&] {
        ++draws;
        return c.explosionDraw;
    });

    Extended s = c.shield, h = c.hull;
    const Extended a = c.attack;
    if (a >= s) {
        h = (h - a) + s;
        s = 0;
    } else {
        s -= a;
    }
    const auto hull = static_cast<double>(h);
    const bool gone =
        hull <= 0 || c.explosionDraw + 1 > static_cast<double>(100.0L * hull / c.fullHull);
    EXPECT_EQ(destroyed, gone);
    EXPECT_EQ(draws, hull <= 0 ? 0u : 1u);
    if (!gone) {
        if (s > 0)
            s += roundHalfEven(c.fullShield / 100.0L);
        if (s > c.fullShield)
            s = c.fullShield;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(unit.hull), std::bit_cast<std::uint64_t>(hull));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(unit.shield),
                  std::bit_cast<std::uint64_t>(static_cast<double>(s)));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Engine, OneHit,
    testing::Values(
        //      name                      attack  shield  hull   fullShield fullHull draw
        HitCase{"WholeValuesPassTheShield", 90,   18,     720,   18,        720,     0},
        HitCase{"ShieldGainsItsHundredth",  5,    500,    7500,  500,       7500,    0},
        // 0.3 - 1000 takes more bits than double has: 0.3 - 1000 + 1000 is not 0.3 in double.
        HitCase{"HullThatIsNotWhole",       1000, 1000,   0.3,   1000,      20,      0},
        // 90 less 1.8 plus 1, rounded once, and not after each step.
        HitCase{"AttackThatIsNotWhole",     1.8,  90,     4860,  90,        4860,    0},
        HitCase{"ShieldThatIsNotWhole",     144,  16.2,   720,   18,        720,     0},
        HitCase{"ExplodesBelowItsShare",    144,  18,     360,   18,        720,     49},
        HitCase{"HullGoneWithoutADraw",     1000, 18,     720,   18,        720,     0}),
    [](const testing::TestParamInfo<HitCase>& row) { return row.param.name; });
// clang-format on

}  // namespace
}  // namespace tavrel
